# The suite runs every benchmark once on a few sites (TARVO_BENCH_SMOKE=1), so that a change
# that breaks one is noticed; the figures of such a run mean nothing.
if(BUILD_TESTING)
    set(smoke_runs check-run startup history export compact page-memory import-sites
        metrics-file)
    foreach(bench IN LISTS smoke_runs)
        set(args)
        if(bench STREQUAL "compact")
            set(args 6 40)
        endif()
        add_test(NAME bench_smoke_${bench} COMMAND bench-${bench} ${args})
        # They share build/bench-data/.
        set_tests_properties(bench_smoke_${bench} PROPERTIES TIMEOUT 300 LABELS bench
            ENVIRONMENT "TARVO_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen"
            RESOURCE_LOCK bench-data)
    endforeach()
    # Start-up over ten thousand site tables, two days each: the list and both totals must still
    # equal the shell's sums when every table costs its own statement.
    add_test(NAME bench_smoke_startup_10000 COMMAND bench-startup 10000 2)
    set_tests_properties(bench_smoke_startup_10000 PROPERTIES TIMEOUT 600 LABELS bench
        ENVIRONMENT "TARVO_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen" RESOURCE_LOCK bench-data)
endif()
