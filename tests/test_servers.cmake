# Read by ctest before it runs the tests: scripts/test names, in KABUTO_TEST_SERVERS_FILE, the list of
# the throwaway PostgreSQL servers it started, and ctest hands one of them (a "pg" share) to each test
# labelled pg. A plain ctest, without the variable, hands out none: the pg tests then take turns on the
# server that KABUTO_PG_* name.
if(DEFINED ENV{KABUTO_TEST_SERVERS_FILE})
  set(CTEST_RESOURCE_SPEC_FILE "$ENV{KABUTO_TEST_SERVERS_FILE}")
endif()
