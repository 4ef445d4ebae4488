# The sanitizers' settings for a run of the sanitizer build: every finding ends the
# program with a failure; third-party findings listed in tests/sanitizers/ are ignored.
# Sourced from the top of the checkout.
here="$(pwd)"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_odr_violation=1:check_initialization_order=1:suppressions=$here/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/tests/sanitizers/ubsan.supp"
