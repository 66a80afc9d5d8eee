// A library named like the tag library whose factory makes nothing.
class ITunewick;
extern "C" __attribute__((visibility("default"))) ITunewick* CreateTunewick() { return nullptr; }
extern "C" __attribute__((visibility("default"))) void DeleteTunewick(ITunewick*) {}
