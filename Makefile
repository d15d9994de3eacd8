# Two commands do everything: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean test-sanitizers test-sanitizers-full test-threads

all: build

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/zelto

test: build
	bash scripts/i18n-check
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

# The program and its tests built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of
# their own; any report fails the test it comes in. `test-sanitizers` (run by CI) builds and runs the
# test programs of core, models, services and state; `test-sanitizers-full` the whole suite.
ASAN_DIR ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tools/sanitizers/ubsan.supp
ASAN_CTEST = cd $(ASAN_DIR) && env $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 1200

$(ASAN_DIR)/build.ninja:
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_SANITIZE=address -DZELTO_BUILD_BENCH=OFF

test-sanitizers: deps $(ASAN_DIR)/build.ninja
	env $(SANITIZER_ENV) cmake --build $(ASAN_DIR) -j $(JOBS) --target layer_tests
	$(ASAN_CTEST) -L '^(core|models|services|state)$$'

test-sanitizers-full: deps $(ASAN_DIR)/build.ninja
	env $(SANITIZER_ENV) cmake --build $(ASAN_DIR) -j $(JOBS)
	$(ASAN_CTEST)

# The code that runs beside the window, in small programs built with ThreadSanitizer (tests/threads).
TSAN_DIR ?= build-tsan
THREAD_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tools/sanitizers/tsan.supp

$(TSAN_DIR)/build.ninja:
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_SANITIZE=thread -DZELTO_BUILD_BENCH=OFF

test-threads: deps $(TSAN_DIR)/build.ninja
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && env $(THREAD_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)
