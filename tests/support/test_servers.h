#pragma once
// scripts/test starts several throwaway PostgreSQL servers, so that the pg tests, which spend
// most of their time waiting on a server, run side by side, each on a server of its own. ctest
// hands each test labelled pg one (a "pg" share of the servers file scripts/test writes); the
// test takes that server's KABUTO_PG<N>_* variables as the KABUTO_PG_* that every fixture reads,
// and holds the server's lock file for as long as it runs, so that pg tests started without
// ctest's share (a plain `ctest -j` after `scripts/pg start`) still take turns on one server.
void TakeTestServer();
