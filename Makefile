# Convenience wrapper around CMake's presets (CMakePresets.json): `make run` and
# `make test` work from a fresh clone on Debian, installing first what the
# target needs and is missing (scripts/install-dependencies.sh).
JOBS ?= $(shell nproc)
SANITIZE ?= 0
FUZZ_SECONDS ?= 60

ifeq ($(SANITIZE),1)
  PRESET := sanitize
  BUILD_DIR := build-sanitize
else
  PRESET := default
  BUILD_DIR := build
endif

# The build's progress is what shows, not make entering and leaving directories.
MAKEFLAGS += --no-print-directory

DEPENDENCIES = @bash scripts/install-dependencies.sh
CONFIGURE = @cmake --preset $(PRESET) > /dev/null
BUILD = @cmake --build --preset $(PRESET) -j $(JOBS)

# The browser build: WebAssembly with Debian's Emscripten, as the web preset sets it up, in the preset's folder.
WEB_BUILD_DIR := build-web
PORT ?= 8000

.PHONY: all build run test bench fuzz package install clean web serve

all: build

build:
	$(DEPENDENCIES) build
	$(CONFIGURE)
	$(BUILD)

# Only the program: the tests and benchmarks are built by `make test` and `make bench`.
run:
	$(DEPENDENCIES) run
	$(CONFIGURE)
	$(BUILD) --target dazzle-beads
	@$(BUILD_DIR)/dazzle-beads

test:
	$(DEPENDENCIES) test
	$(CONFIGURE)
	$(BUILD)
	@ctest --preset $(PRESET) -j $(JOBS)

bench:
	$(DEPENDENCIES) bench
	$(CONFIGURE)
	$(BUILD)
	@bash bench/run-all.sh $(BUILD_DIR)

fuzz:
	$(DEPENDENCIES) fuzz
	@JOBS=$(JOBS) bash scripts/run-fuzzers.sh $(FUZZ_SECONDS)

package:
	$(DEPENDENCIES) package
	$(CONFIGURE)
	$(BUILD)
	@cd $(BUILD_DIR) && cpack -G DEB

install:
	$(DEPENDENCIES) install
	$(CONFIGURE)
	$(BUILD)
	@cmake --install $(BUILD_DIR)

web:
	$(DEPENDENCIES) web
	@cmake --preset web > /dev/null
	@cmake --build --preset web -j $(JOBS)

serve: web
	@python3 platform/display/browser/page/serve.py --port $(PORT) $(WEB_BUILD_DIR)

clean:
	@rm -rf build build-sanitize build-fuzz $(WEB_BUILD_DIR)
