// The host's mapping library: layers, group layers, maps, map frames and
// page elements, renderers, label properties and feature bookmarks.
#pragma once

#include "esri_com/esridisplay_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"

namespace Esricarto_tlb {

using Esridisplay_tlb::ISymbol;
using Esrigeodatabase_tlb::IFeatureClass;
using Esrigeodatabase_tlb::IFeatureCursor;
using Esrigeodatabase_tlb::IQueryFilter;
using Esrigeometry_tlb::IEnvelope;
using Esrigeometry_tlb::IGeometry;
using Esrigeometry_tlb::ISpatialReference;
using Esrisystem_tlb::IUID;

struct IMap;

struct ILayer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL visible) = 0;
};
KO_ESRI_IID(ILayer)

struct IFeatureLayer : public ILayer {
    virtual HRESULT STDMETHODCALLTYPE get_FeatureClass(IFeatureClass** feature_class) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_FeatureClass(IFeatureClass* feature_class) = 0;
    // The field whose values name the features; empty when none.
    virtual HRESULT STDMETHODCALLTYPE get_DisplayField(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DisplayField(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE Search(IQueryFilter* filter, VARIANT_BOOL recycling,
                                             IFeatureCursor** cursor) = 0;
};
KO_ESRI_IID(IFeatureLayer)

// Draws the features of a layer.
struct IFeatureRenderer : public IUnknown {
    // Whether the renderer can draw the features of the class on the display.
    virtual HRESULT STDMETHODCALLTYPE CanRender(IFeatureClass* feature_class,
                                                Esridisplay_tlb::IDisplay* display,
                                                VARIANT_BOOL* can_render) = 0;
};
KO_ESRI_IID(IFeatureRenderer)

struct ISimpleRenderer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Symbol(ISymbol** symbol) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_Symbol(ISymbol* symbol) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Label(BSTR* label) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Label(BSTR label) = 0;
};
KO_ESRI_IID(ISimpleRenderer)

// One symbol per value of up to three fields; values are texts.
struct IUniqueValueRenderer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FieldCount(LONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Field(LONG index, BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Field(LONG index, BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddValue(BSTR value, BSTR heading, ISymbol* symbol) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ValueCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(LONG index, BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Heading(BSTR value, BSTR* heading) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Label(BSTR value, BSTR* label) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Label(BSTR value, BSTR label) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Symbol(BSTR value, ISymbol** symbol) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UseDefaultSymbol(VARIANT_BOOL* use) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UseDefaultSymbol(VARIANT_BOOL use) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultSymbol(ISymbol** symbol) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_DefaultSymbol(ISymbol* symbol) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultLabel(BSTR* label) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DefaultLabel(BSTR label) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FieldDelimiter(BSTR* delimiter) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FieldDelimiter(BSTR delimiter) = 0;
};
KO_ESRI_IID(IUniqueValueRenderer)

// Placement of the labels of one label class.
struct IBasicOverposterLayerProperties : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_PointPlacementOnTop(VARIANT_BOOL* on_top) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PointPlacementOnTop(VARIANT_BOOL on_top) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GenerateUnplacedLabels(VARIANT_BOOL* generate) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GenerateUnplacedLabels(VARIANT_BOOL generate) = 0;
};
KO_ESRI_IID(IBasicOverposterLayerProperties)

// One label class of a layer.
struct IAnnotateLayerProperties : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Class(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Class(BSTR name) = 0;
};
KO_ESRI_IID(IAnnotateLayerProperties)

// The label expression of a label class: field names in square brackets.
struct ILabelEngineLayerProperties : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Expression(BSTR* expression) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Expression(BSTR expression) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_BasicOverposterLayerProperties(IBasicOverposterLayerProperties** properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    putref_BasicOverposterLayerProperties(IBasicOverposterLayerProperties* properties) = 0;
};
KO_ESRI_IID(ILabelEngineLayerProperties)

struct IAnnotateLayerPropertiesCollection : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(IAnnotateLayerProperties* properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};
KO_ESRI_IID(IAnnotateLayerPropertiesCollection)

struct IAnnotateLayerPropertiesCollection2 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Properties(LONG index,
                                                     IAnnotateLayerProperties** properties) = 0;
};
KO_ESRI_IID(IAnnotateLayerPropertiesCollection2)

struct IGeoFeatureLayer : public IFeatureLayer {
    virtual HRESULT STDMETHODCALLTYPE get_Renderer(IFeatureRenderer** renderer) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_Renderer(IFeatureRenderer* renderer) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_AnnotationProperties(IAnnotateLayerPropertiesCollection** properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    putref_AnnotationProperties(IAnnotateLayerPropertiesCollection* properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DisplayAnnotation(VARIANT_BOOL* display) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DisplayAnnotation(VARIANT_BOOL display) = 0;
};
KO_ESRI_IID(IGeoFeatureLayer)

// Layers that hold layers, in the order they were added.
struct ICompositeLayer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Layer(LONG index, ILayer** layer) = 0;
};
KO_ESRI_IID(ICompositeLayer)

struct IGroupLayer : public ILayer {
    virtual HRESULT STDMETHODCALLTYPE Add(ILayer* layer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
    // Expanded in the table of contents.
    virtual HRESULT STDMETHODCALLTYPE get_Expanded(VARIANT_BOOL* expanded) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Expanded(VARIANT_BOOL expanded) = 0;
};
KO_ESRI_IID(IGroupLayer)

// Next gives S_OK with a layer, or S_FALSE and none at the end.
struct IEnumLayer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ILayer** layer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};
KO_ESRI_IID(IEnumLayer)

struct IMap : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LayerCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Layer(LONG index, ILayer** layer) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddLayer(ILayer* layer) = 0;
    // The layers, into groups when recursive, that offer the interface the
    // identifier names (every layer when it is null).
    virtual HRESULT STDMETHODCALLTYPE get_Layers(IUID* interface_id, VARIANT_BOOL recursive,
                                                 IEnumLayer** layers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_SpatialReference(ISpatialReference* reference) = 0;
};
KO_ESRI_IID(IMap)

// The maps of a document, in the document's order.
struct IMaps : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Item(LONG index, IMap** map) = 0;
};
KO_ESRI_IID(IMaps)

// A view of a map or of the page layout. Envelopes are handed over as
// copies both ways.
struct IActiveView : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Extent(IEnvelope** extent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Extent(IEnvelope* extent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FullExtent(IEnvelope** extent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FullExtent(IEnvelope* extent) = 0;
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
};
KO_ESRI_IID(IActiveView)

// An element on a page; it keeps a copy of the geometry it is given.
struct IElement : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Geometry(IGeometry** geometry) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Geometry(IGeometry* geometry) = 0;
};
KO_ESRI_IID(IElement)

struct IMapFrame : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Map(IMap** map) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_Map(IMap* map) = 0;
};
KO_ESRI_IID(IMapFrame)

// The elements of a page; Next gives S_FALSE and none at the end.
struct IGraphicsContainer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddElement(IElement* element, LONG z_order) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Next(IElement** element) = 0;
};
KO_ESRI_IID(IGraphicsContainer)

// The page of a document; converts to IGraphicsContainer and IActiveView.
struct IPageLayout : public IUnknown {};
KO_ESRI_IID(IPageLayout)

struct IFeatureBookmark : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_FeatureClass(IFeatureClass** feature_class) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_FeatureClass(IFeatureClass* feature_class) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FeatureId(LONG* oid) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FeatureId(LONG oid) = 0;
    // Zooms the map to the feature.
    virtual HRESULT STDMETHODCALLTYPE ZoomTo(IMap* map) = 0;
};
KO_ESRI_IID(IFeatureBookmark)

KO_ESRI_CLSID(FeatureLayer);
KO_ESRI_CLSID(GroupLayer);
KO_ESRI_CLSID(Map);
KO_ESRI_CLSID(MapFrame);
KO_ESRI_CLSID(SimpleRenderer);
KO_ESRI_CLSID(UniqueValueRenderer);
KO_ESRI_CLSID(FeatureBookmark);

} // namespace Esricarto_tlb
