// Stand-in libmat: the deliverables need it by name but call nothing in it.
extern "C" __attribute__((visibility("default"))) int th_libmat_present() { return 1; }
