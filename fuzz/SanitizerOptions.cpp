// UndefinedBehaviorSanitizer's defaults for every fuzz target, so that a saved finding replays the same
// way without any environment: stop at the first report, with its stack, but for the reports that
// fuzz/ubsan.supp leaves out.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:suppressions=" DM_FUZZ_UBSAN_SUPPRESSIONS;
}
