/*
 * Connects IUP controls to parameter records: each control holds a pointer to its record in the
 * KOV_Record attribute. The fill functions walk a ControlRow table that ends at a null handleName;
 * for each control found they show the record's value, activate the control and bind the record.
 * Params_applyControls later walks the same table and feeds each active, bound control's VALUE
 * back through Param_enterField, counting the records whose revision changed. Filling must come
 * first, because apply skips controls with no bound record.
 */
#include "ParamControls.h"

#include <cstring>
#include "kovraHandles.h"
#include "words.h"

ParamRecord* ParamControl_record(Ihandle* control)
{
    // A null control yields null instead of an attribute lookup.
    return control ? reinterpret_cast<ParamRecord*>(IupGetAttribute(control, KOV_Record)) : nullptr;
}

void ParamControl_bind(Ihandle* control, ParamRecord* record)
{
    if (control != nullptr) {
        IupSetAttribute(control, KOV_Record, reinterpret_cast<char*>(record));
    }
}

namespace {

template <typename Show>
void fill(const ControlRow* table, ParamRecord* const* records, int count, Show show)
{
    if (table == nullptr || records == nullptr || count <= 0) {
        return;
    }
    // Rows whose control, key or value text is missing are skipped, and their controls keep their
    // earlier state and binding.
    for (const ControlRow* row = table; row->handleName != nullptr; ++row) {
        Ihandle* control = IupGetHandle(row->handleName);
        if (control == nullptr || row->key == nullptr) {
            continue;
        }
        char text[PARAM_VALUE_SIZE];
        if (!Params_getValueText(records, count, row->key, text)) {
            continue;
        }
        IupSetAttribute(control, "ACTIVE", "YES");
        ParamRecord* record = Params_find(records, count, row->key);
        show(control, text, record);
        ParamControl_bind(control, record);
    }
}

}  // namespace

void Params_fillControls(const ControlRow* table, ParamRecord* const* records, int count)
{
    fill(table, records, count, [](Ihandle* control, const char* text, const ParamRecord*) {
        IupSetStrAttribute(control, "VALUE", text);
        IupSetAttribute(control, "CARET", "64");
    });
}

void Params_fillControlsFromTexts(const ControlRow* table, ParamRecord* const* records, int count)
{
    fill(table, records, count, [](Ihandle* control, const char* text, const ParamRecord* record) {
        // A switch is on as the engine reads its word ("Y", "yes").
        const bool on = Word_keyWords(record->key) != nullptr ? Word_means(record, "Yes")
                                                              : std::strcmp(text, "Yes") == 0;
        IupSetAttribute(control, "VALUE", on ? "ON" : "OFF");
    });
}

int Params_applyControls(const ControlRow* table, int* changed, int console)
{
    if (table == nullptr) {
        return 1;
    }
    for (const ControlRow* row = table; row->handleName != nullptr; ++row) {
        Ihandle* control = IupGetHandle(row->handleName);
        if (control == nullptr) {
            continue;
        }
        const char* active = IupGetAttribute(control, "ACTIVE");
        if (active != nullptr && std::strcmp(active, "NO") == 0) {
            continue;
        }
        ParamRecord* record = ParamControl_record(control);
        if (record == nullptr) {
            continue;
        }
        // The revision is captured before the value is entered; a different revision afterwards
        // counts as one change.
        int revision = record->revision;
        record->control = control;
        const char* value = IupGetAttribute(control, "VALUE");
        // A null or empty VALUE is not entered, so the record keeps its value.
        if (value != nullptr && value[0] != '\0') {
            // The first value Param_enterField rejects stops the walk with 0. Rows already handled
            // stay written and stay counted in changed.
            if (!Param_enterField(record, value, console)) {
                return 0;
            }
        }
        if (changed != nullptr && record->revision != revision) {
            ++*changed;
        }
    }
    return 1;
}
