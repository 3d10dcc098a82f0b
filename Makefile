# The two commands a newcomer needs:
#   make play   installs what is missing, builds, and opens the game
#   make test   installs what is missing, builds, and runs every test
PRESET ?= release
JOBS ?= $(shell nproc)

.PHONY: play test build deps sanitize bench fuzz clean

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
	./build/release/pourpaw_bench

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
