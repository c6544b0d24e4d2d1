# Palette Knight: the two commands of a fresh machine are `make play` and `make test`.
.PHONY: all deps configure build play test test-asan package bless bench art-preview demo format clean

JOBS ?= $(shell nproc)

all: build

deps:
	scripts/install-deps test

configure: deps
	cmake --preset default -DPK_BUILD_TESTS=ON -DPK_BUILD_BENCH=ON

build: configure
	cmake --build --preset default -j $(JOBS)

# The player's build: only the game, its window module and its data, and only their packages.
play:
	scripts/install-deps play
	cmake --preset default -DPK_BUILD_TESTS=OFF -DPK_BUILD_BENCH=OFF
	cmake --build --preset default -j $(JOBS)
	build/palette-knight

test: build
	ctest --preset default

# The .deb of the game (build/palette-knight_VERSION_ARCH.deb).
package: build
	cmake --build --preset default --target package

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# After a deliberate change of what the demo shows or traces: rewrite tests/golden/.
bless: build
	PK_BLESS=1 ctest --preset default -R '^Golden\.'
	-git diff --stat -- tests/golden

bench: build
	build/bench/pk_bench

art-preview: build
	cmake --build --preset default --target art-preview

demo: build
	demos/make-demo build

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-debug build-asan
