// The page around the game: mounts the data folder on IndexedDB and loads it before the
// game starts, writes it through after saves and when the page is hidden, asks for motion
// access from a tap where the browser wants that (iOS), and shows messages over the canvas.
// The game's arguments can come from the address: index.html?args=--scene%20Sandbox
'use strict';

var PourpawPage = (function () {
  var dataDir = '/data';
  var persistent = false;    // the data folder is on IndexedDB
  var syncing = false, again = false;
  var storeErrorShown = false;

  function notice(text) {
    var n = document.getElementById('notice');
    n.textContent = text;
    n.style.display = text ? 'block' : 'none';
  }

  function showError(text) {
    var e = document.getElementById('error');
    e.textContent = text;
    e.style.display = 'flex';
    document.getElementById('loading').style.display = 'none';
  }

  // One clear error for a store that cannot keep the saves; the game plays on.
  function storeFailed(what, err) {
    if (storeErrorShown) return;
    storeErrorShown = true;
    console.error('pourpaw: saves are not kept in this browser: ' + what + ': ' + (err && (err.message || err.name) || err));
    notice('Progress is not kept in this browser (its storage is unavailable or full).');
  }

  // Writes the data folder to IndexedDB; calls during a write coalesce into one more.
  function persist() {
    if (!persistent) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) storeFailed('writing to IndexedDB', err);
      if (again) { again = false; persist(); }
    });
  }

  function mountData() {
    FS.mkdir(dataDir);
    var hasIdb = false;
    try { hasIdb = typeof indexedDB !== 'undefined' && indexedDB !== null; } catch (e) { hasIdb = false; }
    if (!hasIdb) { storeFailed('no IndexedDB', 'unavailable'); return; }
    try {
      FS.mount(IDBFS, {}, dataDir);
    } catch (e) { storeFailed('mounting IndexedDB', e); return; }
    Module.addRunDependency('pourpaw-data');
    var started = performance.now();
    FS.syncfs(true, function (err) {
      console.log('pourpaw: data folder read from IndexedDB in ' + Math.round(performance.now() - started) + ' ms');
      if (err) {
        storeFailed('reading IndexedDB', err);
      } else {
        persistent = true;
      }
      Module.removeRunDependency('pourpaw-data');
    });
  }

  function gameArguments() {
    var q = new URLSearchParams(location.search).get('args');
    return q ? q.split(' ').filter(function (a) { return a.length > 0; }) : [];
  }

  // A browser that knows WebGL 2 at all (creating a context here would cost a tenth of a
  // second; the game reports a context it cannot get on its own).
  function hasWebGl2() { return typeof WebGL2RenderingContext !== 'undefined'; }

  // iOS gives motion events only after the player allowed them, asked from a tap.
  function askMotionFromATap() {
    if (typeof DeviceMotionEvent === 'undefined' || typeof DeviceMotionEvent.requestPermission !== 'function') return;
    var asked = false;
    function ask() {
      if (asked) return;
      asked = true;
      DeviceMotionEvent.requestPermission().then(function (state) {
        if (state !== 'granted') motionDenied();
      }, motionDenied);
    }
    window.addEventListener('touchend', ask, { capture: true });
    window.addEventListener('click', ask, { capture: true });
  }

  function motionDenied() {
    console.log('pourpaw: motion access denied; swipe to tilt the floors');
    notice('Tilting the phone is off (motion access was not allowed). Swipe to tilt the floors.');
    setTimeout(function () { notice(''); }, 6000);
  }

  var Module = window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: gameArguments(),
    preRun: [function () {
      if (new URLSearchParams(location.search).has('stats')) ENV.POURPAW_FRAME_STATS = '1';
      mountData();
    }],
    onRuntimeInitialized: function () {
      console.log('pourpaw: module ready ' + Math.round(performance.now()) + ' ms after navigation');
      document.getElementById('loading').style.display = 'none';
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    onAbort: function (what) { showError('The game stopped with an error. Reload the page to play again.'); },
  };

  if (hasWebGl2()) {
    var script = document.createElement('script');
    script.src = 'pourpaw.js';
    script.async = true;
    document.body.appendChild(script);
  } else {
    // No WebGL 2: say so instead of a blank canvas, and do not load the game at all.
    console.error('pourpaw: this browser gives no WebGL2 context');
    showError('This browser cannot show the game: it has no WebGL 2. Try a current Chrome, Firefox or Safari.');
  }

  document.addEventListener('visibilitychange', function () { if (document.hidden) persist(); });
  window.addEventListener('pagehide', persist);
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });  // no pinch zoom on iOS
  askMotionFromATap();

  return {
    showError: showError,
    persist: persist,
    motionDenied: motionDenied,
    exited: function (code) { console.log('pourpaw: the game ended (exit code ' + code + ')'); },
  };
})();
