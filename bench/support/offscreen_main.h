#pragma once

// Runs the registered benchmarks inside a QApplication on the offscreen platform (unless another
// one is asked for), for benchmarks that build widgets or draw documents.
int runOffscreenBenchmarks(int argc, char **argv);
