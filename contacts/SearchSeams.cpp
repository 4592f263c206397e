/*
 * Holds two global pointers that are never null, since installing null selects the static
 * do-nothing object, so the getters dereference unchecked; installed objects are not owned and
 * must outlive their use.
 */
#include "contacts/SearchSeams.h"

namespace missivant {

namespace {
ISearchComposeOpeners g_nullOpeners;
ISearchExporter g_nullExporter;
ISearchComposeOpeners* g_openers = &g_nullOpeners;
ISearchExporter* g_exporter = &g_nullExporter;
}  // namespace

ISearchComposeOpeners& SearchComposeOpeners() {
    return *g_openers;
}
void SetSearchComposeOpeners(ISearchComposeOpeners* openers) {
    g_openers = openers ? openers : &g_nullOpeners;
}
ISearchExporter& SearchExporter() {
    return *g_exporter;
}
void SetSearchExporter(ISearchExporter* exporter) {
    g_exporter = exporter ? exporter : &g_nullExporter;
}

}  // namespace missivant
