# Our converter beside the ffmpeg command line (libx265, same preset, bit rate and key-frame interval).
kbl_add_bench(convert SOURCES ConvertBench.cpp LIBS KobalinTestFixtures)
