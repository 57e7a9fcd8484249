# A thin front over CMake: build/host for kov and the tests, build/dos for KOV.COM.
JOBS ?= $(shell nproc)
HOST_DIR := build/host
DOS_DIR := build/dos

.PHONY: all setup host dos test unit run dosbox bench fuzz clean

all: host dos

setup:
	@sh tools/setup.sh

host:
	@cmake -S . -B $(HOST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@ninja -C $(HOST_DIR) -j $(JOBS)

dos:
	@cmake -S . -B $(DOS_DIR) -G Ninja -DKOV_TARGET=dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake >/dev/null
	@ninja -C $(DOS_DIR) -j $(JOBS)

test: setup
	@$(MAKE) --no-print-directory all
	@ctest --test-dir $(HOST_DIR) --output-on-failure -j $(JOBS)

unit: host
	@$(HOST_DIR)/kov_unit_tests

run: setup
	@$(MAKE) --no-print-directory host
	@COMSPEC=$${COMSPEC:-/bin/sh} $(HOST_DIR)/kov

dosbox: setup
	@$(MAKE) --no-print-directory dos
	@sh tools/dosbox-window.sh $(DOS_DIR)

bench: setup
	@$(MAKE) --no-print-directory all
	@sh bench/run.sh

fuzz: setup
	@sh tests/fuzz/run.sh 60

clean:
	rm -rf build
