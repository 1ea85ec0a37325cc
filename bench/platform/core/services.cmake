# Stored values: a prefs write against a bare prepared SQLite upsert, and a prefs read.
rally_add_bench(bench_platform_services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrefsBench.cpp
  LIBS platform SQLite::SQLite3)
