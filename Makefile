# Convenience wrapper around CMake: `make run` and `make test` work from a
# fresh clone on Debian, installing what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
SANITIZE ?= 0

ifeq ($(SANITIZE),1)
  BUILD_DIR := build-sanitize
  CMAKE_FLAGS += -DDAZZLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
endif

# The browser build: WebAssembly with Debian's Emscripten, whose linker needs NODE_PATH to find its modules.
WEB_BUILD_DIR ?= build-web
PORT ?= 8000
export NODE_PATH := /usr/share/nodejs

.PHONY: all build deps run test bench fuzz package install clean web serve

all: build

deps:
	@bash scripts/install-dependencies.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/dazzle-beads

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash bench/run-all.sh $(BUILD_DIR)

FUZZ_SECONDS ?= 60
fuzz: deps
	@bash scripts/run-fuzzers.sh $(FUZZ_SECONDS)

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

install: build
	@cmake --install $(BUILD_DIR)

web: deps
	@emcmake cmake -S . -B $(WEB_BUILD_DIR) >/dev/null
	@cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

serve: web
	@python3 platform/display/browser/page/serve.py --port $(PORT) $(WEB_BUILD_DIR)

clean:
	@rm -rf build build-sanitize build-fuzz $(WEB_BUILD_DIR)
