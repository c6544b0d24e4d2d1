# Palette Knight: the two commands of a fresh machine are `make play` and `make test`.
.PHONY: all deps configure build play test test-asan bless bench art-preview demo format clean

JOBS ?= $(shell nproc)

all: build

deps:
	scripts/install-deps

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

play: build
	cd build/data && ../palette-knight

test: build
	ctest --preset default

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
