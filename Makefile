# Palette Knight: the two commands of a fresh machine are `make play` and `make test`.
.PHONY: all deps configure build play core test test-asan fuzz fuzz-corpus package web serve web-dist web-screenshot \
	bless bench art-preview demo format clean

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
	build/palette-knight || [ $$? -eq 255 ]  # 255: the player quit (Esc, or the window closed)

# The libretro core, build/palette_knight_libretro.so with its info file and the data beside it
# (libretro.h from Debian's retroarch-dev): retroarch -L build/palette_knight_libretro.so
core:
	scripts/install-deps play
	cmake --preset default
	cmake --build --preset default --target palette_knight_libretro data -j $(JOBS)

test: build
	$(MAKE) web
	ctest --preset default

# The .deb of the game (build/palette-knight_VERSION_ARCH.deb).
package: build
	cmake --build --preset default --target package

# The web page in build-web/ (index.html, index.js, index.wasm, index.data), from the data the
# native build writes; emscripten's tools find Debian's Node.js modules through NODE_PATH.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
web:
	scripts/install-deps web
	[ -f build/CMakeCache.txt ] || cmake --preset default -DPK_BUILD_TESTS=OFF -DPK_BUILD_BENCH=OFF
	cmake --build --preset default --target data -j $(JOBS)
	$(EMSCRIPTEN_ENV) emcmake cmake -S hosts/web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DPK_DATA_DIR=$(CURDIR)/build/data
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)

# Serves the page on 127.0.0.1 (PORT=N for another port than 8080) and prints the address:
# the precompressed files as they are, with validators for a 304 on the next visit.
PORT ?= 8080
serve: web
	node hosts/web/serve.mjs build-web $(PORT)

# The page as one folder any static host can serve (build-web-dist/palette-knight-web/, with
# each file also precompressed, FILE.br and FILE.gz) and a zip of it.
web-dist: web
	rm -rf build-web-dist
	node hosts/web/copy_site.mjs build-web build-web-dist/palette-knight-web
	cd build-web-dist && python3 -m zipfile -c palette-knight-web.zip palette-knight-web/

# The README's picture of the page, docs/media/web.png, taken by the web test's driver.
web-screenshot: web
	out=$$(mktemp -d) && node tests/web/drive_page.mjs build-web "$$out" docs/media/web.png; \
		status=$$?; rm -rf "$$out"; exit $$status

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# Every fuzzer for FUZZ_SECONDS from its seed corpus (fuzz/corpus), under ASan and UBSan.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	fuzz/run $(FUZZ_SECONDS) build-fuzz

# Writes the seed corpus again from the game's data and the demo (after a format change).
fuzz-corpus: build
	fuzz/make-corpus build

# After a deliberate change of what the demo shows or traces: rewrite tests/golden/.
bless: build
	PK_BLESS=1 ctest --preset default -R '^Golden\.'
	-git diff --stat -- tests/golden

bench: build
	/usr/bin/python3 bench/run.py build

art-preview: build
	cmake --build --preset default --target art-preview

demo: build
	demos/make-demo build

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-debug build-asan build-web build-fuzz
