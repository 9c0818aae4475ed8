bench/bench_CSV_autogen/timestamp: \
  /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake \
  /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfigVersion.cmake \
  /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkTargets-none.cmake \
  /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkTargets.cmake \
  /usr/share/cmake-3.25/Modules/CMakeFindDependencyMacro.cmake \
  /usr/share/cmake-3.25/Modules/CheckCSourceCompiles.cmake \
  /usr/share/cmake-3.25/Modules/CheckIncludeFile.cmake \
  /usr/share/cmake-3.25/Modules/CheckLibraryExists.cmake \
  /usr/share/cmake-3.25/Modules/FindPackageHandleStandardArgs.cmake \
  /usr/share/cmake-3.25/Modules/FindPackageMessage.cmake \
  /usr/share/cmake-3.25/Modules/FindThreads.cmake \
  /work/wt/grund/bench/CMakeLists.txt \
  /work/wt/grund/bench/CSV.cpp \
  /usr/bin/cmake
