// A module that carries the profile dialog's form resource, as the system's
// library does.
extern "C" int ko_selvor_form_module_marker() {
    return 1;
}
