// Feature classes of shapefiles, their features and cursors. One class object
// stands for one shapefile at a time: opening a file whose class object is
// alive gives that object. Object identifiers are the record numbers from 0,
// in the field FID. The columns of the table keep their own names; the
// object id and the shape take the first of FID, FID_1, ... (Shape,
// Shape_1, ...) that no column bears, so a name always finds the column.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fields.h"
#include "geometry.h"
#include "shapefile.h"

namespace ko_host {

using Esrigeodatabase_tlb::IFeature;
using Esrigeodatabase_tlb::IFeatureClass;
using Esrigeodatabase_tlb::IFeatureCursor;
using Esrigeodatabase_tlb::IQueryFilter;
using Esrigeodatabase_tlb::IWorkspace;

class feature_obj;

class feature_class_obj final : public Esrigeodatabase_tlb::IFeatureClass,
                                public Esrigeodatabase_tlb::IDataset,
                                public Esrigeodatabase_tlb::IGeoDataset,
                                public host_object {
public:
    // base: the path of the shapefile without ".shp", in UTF-8.
    static HRESULT open(IWorkspace* workspace, const std::string& base, IFeatureClass** out);
    // Makes a new shapefile with the requested fields; the geometry field is
    // the one named shape_field (letter case ignored).
    static HRESULT create(IWorkspace* workspace, const std::string& base, IFields* fields,
                          const std::u16string& shape_field, IFeatureClass** out);
    ~feature_class_obj() override;
    KO_HOST_IUNKNOWN

    // IClass
    HRESULT STDMETHODCALLTYPE get_Fields(IFields** fields) override;
    HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) override;
    HRESULT STDMETHODCALLTYPE AddField(IField* field) override;
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL* has_oid) override;
    HRESULT STDMETHODCALLTYPE get_OIDFieldName(BSTR* name) override;
    // IFeatureClass
    HRESULT STDMETHODCALLTYPE get_ShapeType(esriGeometryType* type) override;
    HRESULT STDMETHODCALLTYPE get_ShapeFieldName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_FeatureType(Esrigeodatabase_tlb::esriFeatureType* type) override;
    HRESULT STDMETHODCALLTYPE CreateFeature(IFeature** feature) override;
    HRESULT STDMETHODCALLTYPE GetFeature(LONG oid, IFeature** feature) override;
    HRESULT STDMETHODCALLTYPE Search(IQueryFilter* filter, VARIANT_BOOL recycling,
                                     IFeatureCursor** cursor) override;
    HRESULT STDMETHODCALLTYPE FeatureCount(IQueryFilter* filter, LONG* count) override;
    // IDataset (get_Name) and IGeoDataset (get_SpatialReference, get_Extent)
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_Workspace(IWorkspace** workspace) override;
    HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) override;
    HRESULT STDMETHODCALLTYPE get_Extent(IEnvelope** extent) override;

    // What features and cursors use.
    IFields* fields() const { return fields_; }
    LONG field_count() const { return static_cast<LONG>(info_.size()); }
    LONG oid_index() const { return oid_index_; }
    LONG shape_index() const { return shape_index_; }
    esriFieldType field_type(LONG index) const { return info_[index].type; }
    bool field_editable(LONG index) const { return info_[index].column >= 0; }
    const std::u16string& name_of(LONG index) const { return info_[index].name; }
    // The path of the shapefile without ".shp".
    const std::string& base() const { return base_; }
    // Why an attribute field cannot hold a value of its kind ("it takes 31
    // characters without decimals, and the field is 24 wide"); empty when
    // it can.
    std::string value_refusal(LONG index, const VARIANT& value) const;
    bool accepts(IGeometry* shape) const;
    int record_count() const { return file_->record_count(); }
    bool record_deleted(int record) const { return file_->record_deleted(record); }
    HRESULT read_feature(int record, IFeature** out);
    HRESULT store(feature_obj& feature);
    void flush();
    // Ends the writing of a shapefile this class made: flushed, its files
    // closed, and read from then on through files opened to be read.
    void finish();

    // Every class object alive, for flushing.
    static std::vector<feature_class_obj*> open_classes();

protected:
    void* find_interface(REFIID riid) override;

private:
    struct field_info {
        esriFieldType type;
        int column; // the table column; -1 for the object id and the shape
        std::u16string name;
    };

    feature_class_obj(IWorkspace* workspace, const std::string& base,
                      std::unique_ptr<shapefile> file);
    void add_class_field(const field_definition& field, int column);
    void read_fields_from_file();
    HRESULT set_up_new(IFields* requested, const std::u16string& shape_field);
    HRESULT add_attribute(field_definition& field);
    // Gives the object id and the shape the first free names of their bases.
    void name_own_fields();
    void name_own_field(LONG index, const std::u16string& base);
    LONG column_named(const std::u16string& name) const;
    LONG field_named(const std::u16string& name, LONG except) const;

    TComInterface<IWorkspace> workspace_;
    std::string base_;
    std::string key_;
    std::unique_ptr<shapefile> file_;
    TComInterface<IFields> fields_;
    std::vector<field_info> info_;
    LONG oid_index_ = -1;
    LONG shape_index_ = -1;
    // The shape field's name while no column bears it: the name a creation
    // asked for, Shape for a class opened.
    std::u16string shape_base_ = u"Shape";
    esriGeometryType shape_type_ = Esrigeometry_tlb::esriGeometryNull;
    TComInterface<ISpatialReference> reference_;
    // A new table without attribute fields has one column, "Id", that is no
    // field of the class; the first field added takes its place.
    bool placeholder_ = false;
    bool dirty_ = false;
};

class feature_obj final : public IFeature, public host_object {
public:
    feature_obj(feature_class_obj* owner, LONG oid);
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Value(LONG index, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE put_Value(LONG index, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE get_Fields(IFields** fields) override;
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL* has_oid) override;
    HRESULT STDMETHODCALLTYPE get_OID(LONG* oid) override;
    HRESULT STDMETHODCALLTYPE Store() override;
    HRESULT STDMETHODCALLTYPE get_Shape(IGeometry** shape) override;
    HRESULT STDMETHODCALLTYPE putref_Shape(IGeometry* shape) override;

    LONG oid() const { return oid_; }
    void set_oid(LONG oid) { oid_ = oid; }
    IGeometry* shape() const { return shape_; }
    void set_shape(IGeometry* shape) { shape_ = shape; }
    // The value of an attribute field; null when never set.
    const VARIANT& value(LONG index) const;
    void set_value(LONG index, const variant_value& value);

protected:
    void* find_interface(REFIID riid) override;

private:
    TComInterface<IFeatureClass> class_holder_;
    feature_class_obj* class_;
    LONG oid_;
    TComInterface<IGeometry> shape_;
    std::vector<variant_value> values_;
};

// Gives the features of a class from the first record to the last one as
// they were when the search began, one record read at a time.
HRESULT new_cursor(feature_class_obj* owner, IFeatureCursor** out);

// A value as a message names it: a number as the shortest text that reads
// back as it, a text in quotes.
std::string value_text(const VARIANT& value);

} // namespace ko_host
