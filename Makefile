# The two set-up commands: `make run` and `make test`. Both install what is missing first.
# Every test waits for the events it depends on, so a failure is a fault: none is run again.
BUILD ?= build
JOBS ?= $(shell nproc)
XVFB := ./scripts/with-display.sh

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@./scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/lumora

# The tests check that every benchmark still compiles, so that one that no longer does is seen;
# `make bench` alone builds the benchmark programs and runs them.
test: configure
	@cmake --build $(BUILD) -j $(JOBS) --target all benchmarks_compile
	$(XVFB) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@set -e; for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] || continue; echo "== $$b"; $(XVFB) "$$b"; done

clean:
	rm -rf $(BUILD)
