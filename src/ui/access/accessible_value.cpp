#include "ui/access/accessible_value.h"

#include <charconv>
#include <string>
#include <unordered_map>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {

#ifdef __WXGTK__
namespace {

// The toolkit's accessible knows only the widget's own steps, and an accessible's value
// functions belong to its class: the class's functions are wrapped once, and each wrapper reads
// the divisor an accessible carries. One without a divisor reads as before.
constexpr const char* STEPS_PER_UNIT = "lumora-steps-per-unit";

struct Originals {
    AtkValueIface value;
    AtkAttributeSet* (*get_attributes)(AtkObject*);
};

std::unordered_map<GType, Originals>& originals() {
    static std::unordered_map<GType, Originals> table;
    return table;
}

// The wrapped functions of the class that wrapped this object's: the object may be of a class
// derived from it.
const Originals& originals_of(gpointer object) {
    for (GType type = G_OBJECT_TYPE(object); type; type = g_type_parent(type)) {
        if (auto found = originals().find(type); found != originals().end()) {
            return found->second;
        }
    }
    // Only objects of a wrapped class reach the wrappers.
    return originals().begin()->second;
}

double steps_per_unit(gpointer object) {
    const auto* steps = static_cast<const double*>(g_object_get_data(G_OBJECT(object), STEPS_PER_UNIT));
    return steps ? *steps : 1.0;
}

void divide(GValue* value, double steps) {
    if (G_VALUE_HOLDS_DOUBLE(value)) {
        g_value_set_double(value, g_value_get_double(value) / steps);
    }
}

std::string digits(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end.ptr);
}

// The value, its limits and its increment, read by the class's own function and divided.
template <void (*AtkValueIface::*read)(AtkValue*, GValue*)>
void divided(AtkValue* object, GValue* value) {
    (originals_of(object).value.*read)(object, value);
    divide(value, steps_per_unit(object));
}

gboolean set_current_value(AtkValue* object, const GValue* value) {
    GValue steps = G_VALUE_INIT;
    g_value_init(&steps, G_TYPE_DOUBLE);
    g_value_set_double(&steps, g_value_get_double(value) * steps_per_unit(object));
    const gboolean done = originals_of(object).value.set_current_value(object, &steps);
    g_value_unset(&steps);
    return done;
}

void get_value_and_text(AtkValue* object, gdouble* value, gchar** text) {
    originals_of(object).value.get_value_and_text(object, value, text);
    const double steps = steps_per_unit(object);
    if (steps == 1.0) {
        return;
    }
    *value /= steps;
    if (text) {
        g_free(*text);
        *text = g_strdup(digits(*value).c_str());
    }
}

AtkRange* get_range(AtkValue* object) {
    AtkRange* range = originals_of(object).value.get_range(object);
    const double steps = steps_per_unit(object);
    if (!range || steps == 1.0) {
        return range;
    }
    AtkRange* scaled = atk_range_new(atk_range_get_lower_limit(range) / steps,
                                     atk_range_get_upper_limit(range) / steps,
                                     atk_range_get_description(range));
    atk_range_free(range);
    return scaled;
}

gdouble get_increment(AtkValue* object) {
    return originals_of(object).value.get_increment(object) / steps_per_unit(object);
}

void set_value(AtkValue* object, gdouble value) {
    originals_of(object).value.set_value(object, value * steps_per_unit(object));
}

// The screen reader reads the value text attribute before the number, which it would give with
// as many decimals as the increment has (5.0 for 5).
AtkAttributeSet* get_attributes(AtkObject* object) {
    AtkAttributeSet* attributes = originals_of(object).get_attributes
                                      ? originals_of(object).get_attributes(object)
                                      : nullptr;
    if (steps_per_unit(object) == 1.0 || !ATK_IS_VALUE(object)) {
        return attributes;
    }
    gdouble value = 0.0;
    gchar* text = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(object), &value, &text);
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup("valuetext");
    attribute->value = text ? text : g_strdup(digits(value).c_str());
    return g_slist_prepend(attributes, attribute);
}

void wrap_class_of(AtkObject* accessible) {
    const GType type = G_OBJECT_TYPE(accessible);
    if (originals().count(type)) {
        return;
    }
    auto* klass = static_cast<AtkObjectClass*>(g_type_class_peek(type));
    auto* iface = static_cast<AtkValueIface*>(g_type_interface_peek(klass, ATK_TYPE_VALUE));
    if (!klass || !iface) {
        return;
    }
    originals()[type] = {*iface, klass->get_attributes};
    const auto keep = [](auto& slot, auto wrapper) {
        if (slot) {
            slot = wrapper;
        }
    };
    keep(iface->get_current_value, divided<&AtkValueIface::get_current_value>);
    keep(iface->get_maximum_value, divided<&AtkValueIface::get_maximum_value>);
    keep(iface->get_minimum_value, divided<&AtkValueIface::get_minimum_value>);
    keep(iface->get_minimum_increment, divided<&AtkValueIface::get_minimum_increment>);
    keep(iface->set_current_value, set_current_value);
    keep(iface->get_value_and_text, get_value_and_text);
    keep(iface->get_range, get_range);
    keep(iface->get_increment, get_increment);
    keep(iface->set_value, set_value);
    klass->get_attributes = get_attributes;
}

}  // namespace
#endif

void report_value_in_units(wxWindow* control, double steps_per_unit) {
#ifdef __WXGTK__
    if (!control || !(steps_per_unit > 0.0)) {
        return;
    }
    AtkObject* accessible = gtk_widget_get_accessible(control->GetConnectWidget());
    if (!accessible || !ATK_IS_VALUE(accessible)) {
        return;
    }
    wrap_class_of(accessible);
    g_object_set_data_full(G_OBJECT(accessible), STEPS_PER_UNIT, new double(steps_per_unit),
                           [](gpointer steps) { delete static_cast<double*>(steps); });
#else
    (void)control;
    (void)steps_per_unit;
#endif
}

}  // namespace lumora
