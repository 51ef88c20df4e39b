// Compiles the tests' shared precompiled header (tests/Precompiled.cmake); holds nothing else.
