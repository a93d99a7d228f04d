// Holds the precompiled header the test suites share; nothing of its own.
