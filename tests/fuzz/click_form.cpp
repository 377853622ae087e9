// A module that carries the profile dialog's form resource for click_fuzz,
// as the system's library does.
extern "C" int ko_click_fuzz_form_marker() {
    return 1;
}
