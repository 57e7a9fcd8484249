# A thin front over CMake: build/host for kov and the tests, build/dos for KOV.COM.
JOBS ?= $(shell nproc)
HOST_DIR := build/host
PREFIX ?= /usr/local
DOS_DIR := build/dos

.PHONY: all setup host dos test unit run dosbox bench fuzz clean install dist screenshots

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
	@ctest --test-dir $(DOS_DIR) --output-on-failure -j $(JOBS)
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

# The host program and its manual page; DESTDIR stages an install for packaging.
install: host
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 755 $(HOST_DIR)/kov $(DESTDIR)$(PREFIX)/bin/kov
	install -m 644 docs/kov.1 $(DESTDIR)$(PREFIX)/share/man/man1/kov.1

# build/dist/KOV.ZIP, a FreeDOS package: APPINFO, BIN, DOC\KOV (manual, README, sample
# KOVSETUP.DAT, licence) and SOURCE\KOV (the sources); SITE=... names its site in the LSM.
dist: dos
	@KOV_SITE=$(SITE) python3 tools/make_dist.py --com $(DOS_DIR)/KOV.COM --out build/dist/KOV.ZIP

# docs/img/*.png from scripted sessions of KOV.COM in DOSBox.
screenshots: setup
	@$(MAKE) --no-print-directory dos
	@sh tools/screenshots.sh
