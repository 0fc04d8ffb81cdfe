// Sources of the host subsystem are listed in CMakeLists.txt.
