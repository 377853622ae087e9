// Stands in for the profile dialog until the dialog itself is written: an
// empty modal form that the user can only close.
#include <memory>

#include <vcl.h>

#include "profile/selvor_form.h"

void show_profile_dialog(Esriframework_tlb::IApplication*) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->ShowModal();
}
