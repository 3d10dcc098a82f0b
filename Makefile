# The two commands a newcomer needs:
#   make play   installs what is missing, builds, and opens the game
#   make test   installs what is missing, builds, and runs every test
PRESET ?= release
JOBS ?= $(shell nproc)

.PHONY: play test build deps sanitize bench fuzz clean web web-site web-serve web-test web-browser-test

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	./build/$(PRESET)/pourpaw $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS) $(CTEST_ARGS)

# Long whole-game runs (test suites named *Long) stay out of the slow sanitizer build: they
# play the same code paths the short whole-game tests already cover there.
sanitize:
	@$(MAKE) --no-print-directory test PRESET=sanitize CTEST_ARGS='-E "Long\\."'

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target pourpaw_bench
	./build/release/bench/pourpaw_bench

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# The browser build (build/web/site) with Debian's emscripten; `make web-serve` serves it on
# 127.0.0.1, or HOST=0.0.0.0 for a phone on the same network. `make web-test` runs the unit
# tests under Node and the page in headless Chromium.
HOST ?= 127.0.0.1
PORT ?= 8080
WEB_ENV = NODE_PATH=/usr/share/nodejs
# web-site: the page and the program alone (what the page tests need); web: the unit tests too.
web-site:
	@scripts/install-deps --web
	@JOBS=$(JOBS) $(WEB_ENV) scripts/build-web-libs
	@$(WEB_ENV) cmake --preset web >/dev/null
	@$(WEB_ENV) cmake --build --preset web -j $(JOBS) --target pourpaw pourpaw_page

web: web-site
	@$(WEB_ENV) cmake --build --preset web -j $(JOBS)

web-serve: web-site
	scripts/serve-web build/web/site $(HOST) $(PORT)

# web-test: the unit tests under Node, then the page in headless Chromium; web-browser-test: the
# page alone (what CI runs: the unit tests already ran natively there).
web-test: web
	ctest --preset web -j $(JOBS) $(WEB_CTEST_ARGS)
	@$(MAKE) --no-print-directory web-browser-test

web-browser-test: web-site
	cd web/test && npm ci --no-audit --no-fund --silent && POURPAW_SITE=../../build/web/site node --test browser_test.mjs

clean:
	rm -rf build
