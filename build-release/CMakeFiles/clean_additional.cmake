# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "Release")
  file(REMOVE_RECURSE
  "BrovaneApp_autogen"
  "Brovane_autogen"
  "CMakeFiles/BrovaneApp_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/BrovaneApp_autogen.dir/ParseCache.txt"
  "CMakeFiles/Brovane_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/Brovane_autogen.dir/ParseCache.txt"
  "bench/CMakeFiles/bench_CSV_autogen.dir/AutogenUsed.txt"
  "bench/CMakeFiles/bench_CSV_autogen.dir/ParseCache.txt"
  "bench/bench_CSV_autogen"
  )
endif()
