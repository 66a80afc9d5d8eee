// A library named like the tag library that exports neither factory.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
