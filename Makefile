# A thin front over CMake: build/host for kov and the tests, build/dos for KOV.COM.
JOBS ?= $(shell nproc)
HOST_DIR := build/host
PREFIX ?= /usr/local
DOS_DIR := build/dos
# More options for the configuration of a new host build, such as -DKOV_WERROR=OFF.
CMAKE_ARGS ?=
# What `make install` puts where, so that `make uninstall` removes just that.
BIN_FILE := $(DESTDIR)$(PREFIX)/bin/kov
MAN_FILE := $(DESTDIR)$(PREFIX)/share/man/man1/kov.1
DOC_DIR := $(DESTDIR)$(PREFIX)/share/doc/kov
DOC_FILES := manual.md KOVSETUP.DAT LICENSE

.PHONY: all help setup setup-run host kov dos test unit run dosbox bench fuzz clean install uninstall dist screenshots

all: host dos

help:
	@echo "make run          build kov and start it here (installs g++, cmake, ninja, libvterm)"
	@echo "make test         build kov and KOV.COM and run every test (installs the rest)"
	@echo "make dosbox       start KOV.COM in a DOSBox window (needs a display)"
	@echo "make install      install kov, kov(1), the manual and a sample KOVSETUP.DAT"
	@echo "                  under PREFIX=$(PREFIX) (DESTDIR=... stages it); no tests are built"
	@echo "make uninstall    remove what make install installed (same PREFIX and DESTDIR)"
	@echo "make dist         build/dist/KOV.ZIP, the FreeDOS package (SITE=... for its LSM)"
	@echo "make screenshots  docs/img/*.png again from docs/screenshots/*.scn"
	@echo "make bench        the speed and size measurements"
	@echo "make fuzz         every fuzz target for a minute each"
	@echo "make host, make dos, make all, make kov, make unit, make setup, make clean"

setup:
	@sh tools/setup.sh test

setup-run:
	@sh tools/setup.sh run

host:
	@cmake -S . -B $(HOST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOV_TESTS=ON $(CMAKE_ARGS) >/dev/null
	@ninja -C $(HOST_DIR) -j $(JOBS)

# kov alone: a build folder made for the tests keeps them; a new one is made without, so
# that neither GoogleTest nor clang is needed.
kov:
	@[ -f $(HOST_DIR)/CMakeCache.txt ] || cmake -S . -B $(HOST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DKOV_TESTS=OFF $(CMAKE_ARGS) >/dev/null
	@ninja -C $(HOST_DIR) -j $(JOBS) kov

dos:
	@cmake -S . -B $(DOS_DIR) -G Ninja -DKOV_TARGET=dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake >/dev/null
	@ninja -C $(DOS_DIR) -j $(JOBS)

test: setup
	@$(MAKE) --no-print-directory all
	@ctest --test-dir $(DOS_DIR) --output-on-failure -j $(JOBS)
	@ctest --test-dir $(HOST_DIR) --output-on-failure -j $(JOBS)

unit: host
	@$(HOST_DIR)/kov_unit_tests

run: setup-run
	@$(MAKE) --no-print-directory kov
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

# The host program (stripped), its manual page, the manual, the sample start-up file and
# the licence; DESTDIR stages an install for packaging.
install: kov
	install -d $(dir $(BIN_FILE)) $(dir $(MAN_FILE)) $(DOC_DIR)
	install -s -m 755 $(HOST_DIR)/kov $(BIN_FILE)
	install -m 644 docs/kov.1 $(MAN_FILE)
	install -m 644 docs/manual.md docs/KOVSETUP.DAT LICENSE $(DOC_DIR)

uninstall:
	rm -f $(BIN_FILE) $(MAN_FILE) $(addprefix $(DOC_DIR)/,$(DOC_FILES))
	-rmdir $(DOC_DIR) 2>/dev/null

# build/dist/KOV.ZIP, a FreeDOS package: APPINFO, BIN, DOC\KOV (manual, README, sample
# KOVSETUP.DAT, licence) and SOURCE\KOV (the sources); SITE=... names its site in the LSM.
dist: dos
	@KOV_SITE=$(SITE) python3 tools/make_dist.py --com $(DOS_DIR)/KOV.COM --out build/dist/KOV.ZIP

# docs/img/*.png from scripted sessions of KOV.COM in DOSBox.
screenshots: setup
	@$(MAKE) --no-print-directory dos
	@sh tools/screenshots.sh
