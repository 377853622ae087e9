// A module that carries resources only.
extern "C" int ko_vcl_test_module_marker() {
    return 1;
}
