# Thin wrappers: set-up, build, run and test. The real build is CMake in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build run test bench snapshot clean sanitize-build test-sanitize fuzz test-gnome

all: build

bootstrap:
	@bash scripts/bootstrap.sh

# clang builds the tree in about half the processor time g++ needs: its precompiled
# headers load only what a file uses, where g++ reads all 200 MB of them for every file.
# `make VELK_CXX=g++ VELK_CC=gcc` on a fresh tree builds with g++.
VELK_CC ?= clang
VELK_CXX ?= clang++

$(BUILD)/build.ninja: CMakeLists.txt
	CC=$(VELK_CC) CXX=$(VELK_CXX) cmake -S . -B $(BUILD) -G Ninja

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The display is checked first, so a session without one fails at once; then only the
# application (and the library it loads) is built.
run:
	@if [ -z "$$DISPLAY" ] && [ "$$QT_QPA_PLATFORM" != "offscreen" ]; then \
	  echo "velk: no X11 display (DISPLAY is not set); start it inside an X session" >&2; exit 1; fi
	@$(MAKE) --no-print-directory bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velk
	$(BUILD)/velk

# The GNOME road (label gnome) is part of it: it runs alone for half a minute while the
# other tests wait, and reports itself skipped where gnome-shell is absent.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Velk on a real headless GNOME Shell alone.
test-gnome: $(BUILD)/build.ninja
	@bash scripts/bootstrap.sh
	cmake --build $(BUILD) -j $(JOBS) --target velk velk_gnome_tests
	cd $(BUILD) && ctest --output-on-failure -L gnome

# The sanitizer tree: clang with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, which also builds the libFuzzer harnesses.
SAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 60

$(SAN_BUILD)/build.ninja: CMakeLists.txt
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DVELK_SANITIZE=ON -DVELK_FUZZ=ON

sanitize-build: bootstrap $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The whole suite in the sanitizer tree, the GNOME road included; any finding fails it.
test-sanitize: sanitize-build
	. scripts/sanitizer-env.sh && cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Each fuzz harness for FUZZ_SECONDS.
fuzz: sanitize-build
	bash scripts/fuzz.sh $(SAN_BUILD) $(FUZZ_SECONDS)

# Benchmarks and the snapshot tool are not part of `build`: CTest runs neither.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target velk_bench velk_bench_bare_window velk_bench_map_timer velk_bench_tab_points \
	  velk_bench_contrast_areas velk_bench_x_contrast
	$(BUILD)/velk_bench
	bash tests/bench/app-on-x11.sh $(BUILD)
	bash tests/bench/large-calendar-on-x11.sh $(BUILD)
	bash tests/bench/contrast-on-x11.sh $(BUILD) Light
	bash tests/bench/contrast-on-x11.sh $(BUILD) Dark

snapshot: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velk_snapshot

clean:
	rm -rf $(BUILD)
