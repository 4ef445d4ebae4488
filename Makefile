# Thin wrappers: set-up, build, run and test. The real build is CMake in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build run test bench clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja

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

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/velk_bench

clean:
	rm -rf $(BUILD)
