#pragma once

// The library hides every symbol by default; only the Java natives (JNIEXPORT)
// and the few factory functions marked with this macro are exported.
#define VOSTREL_EXPORT __attribute__((visibility("default")))
