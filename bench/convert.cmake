# Our converter beside the ffmpeg command line (libx265, same preset, bit rate and key-frame interval).
kbl_add_bench(convert SOURCES ConvertBench.cpp LIBS KobalinBenchSupport KobalinTestFixtures)

# One conversion from the command line, probed and verified as the item processor does it.
add_executable(kbl-convert kbl-convert.cpp)
target_link_libraries(kbl-convert PRIVATE KobalinCore)
