# The commands that users and their scripts rely on. CMake and Ninja do the work, under build/.
PYTHON := /usr/bin/python3 -B
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all setup firmware linux guest run test check bench fuzz format clean
.NOTPARALLEL:

all: firmware

setup:
	@tools/setup.sh

# CMake's configure says what the build lacks. One that fails leaves no folder behind, so that the
# next command, after `make setup`, configures afresh.
no_cmake = The build needs cmake, which \`make setup\` installs.
configure = @command -v cmake >/dev/null || { echo "$(no_cmake)" >&2; exit 1; }; \
	cmake -G Ninja -S . -B $(@D) --log-level=WARNING $(1) || { rm -rf $(@D); exit 1; }

build/firmware/build.ninja build/linux/build.ninja: build/%/build.ninja:
	$(call configure,-DKESTRY_BOARD=$*)

build/fuzz/build.ninja:
	$(call configure,-DKESTRY_BOARD=linux -DKESTRY_FUZZING=ON)

firmware linux: %: build/%/build.ninja
	@ninja -C build/$@ -j $(JOBS)

run: setup firmware
	@$(PYTHON) tools/run.py $(ARGS)

check: firmware linux
	git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
	$(PYTHON) tools/check_includes.py
	$(PYTHON) tools/lint.py --jobs $(JOBS)

build/guest/initramfs: tools/guest.py
	$(PYTHON) $<

guest: build/guest/initramfs

test: setup check guest
	ctest --test-dir build/linux -j $(JOBS) --output-on-failure --no-tests=error
	$(PYTHON) -m pytest -n $(JOBS) tests/system

bench: setup firmware guest
	@$(PYTHON) -m pytest -q -s bench

# `make fuzz FUZZ_SECONDS=600 FUZZERS="fat dhcp"`; without FUZZERS, all of them.
fuzz: setup firmware build/fuzz/build.ninja
	@ninja -C build/fuzz -j $(JOBS)
	@$(PYTHON) tools/fuzz.py --seconds $(FUZZ_SECONDS) --jobs $(JOBS) $(FUZZERS)

format:
	git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
