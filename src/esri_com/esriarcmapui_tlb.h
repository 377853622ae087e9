// The host's map application: its document of maps and page layout, and its
// display.
#pragma once

#include "esri_com/esricarto_tlb.h"
#include "esri_com/esridisplay_tlb.h"
#include "esri_com/esriframework_tlb.h"

namespace Esriarcmapui_tlb {

using Esricarto_tlb::IActiveView;
using Esricarto_tlb::IMap;
using Esricarto_tlb::IMaps;
using Esricarto_tlb::IPageLayout;
using Esridisplay_tlb::IAppDisplay;

struct IMxDocument : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_FocusMap(IMap** map) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PageLayout(IPageLayout** layout) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ActiveView(IActiveView** view) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_ActiveView(IActiveView* view) = 0;
    // Refreshes the table of contents.
    virtual HRESULT STDMETHODCALLTYPE UpdateContents() = 0;
    // Every map of the document, whether or not a frame on the page shows it.
    virtual HRESULT STDMETHODCALLTYPE get_Maps(IMaps** maps) = 0;
};
KO_ESRI_IID(IMxDocument)

struct IMxApplication : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Display(IAppDisplay** display) = 0;
};
KO_ESRI_IID(IMxApplication)

} // namespace Esriarcmapui_tlb
