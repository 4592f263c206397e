/*
 * Moves the wizard's choices to and from one archive layout and keeps half-read data away from the
 * live settings. A single method handles both directions, so the order of its statements is the
 * file format. Saving builds all the bytes first and then writes them in one atomic step. Loading
 * goes from file to bytes to a temporary object, and only a complete parse is moved into the
 * caller's object.
 */
#include "sources/ImportSettings.h"

#include "platform/AtomicFile.h"

namespace missivant {

namespace {

// A bool takes a full 32-bit integer in the archive; on loading, every value but 0 counts as true.
void TransferBool(CArchive& ar, bool& v) {
    if (ar.IsStoring()) {
        ar.WriteI32(v ? 1 : 0);
    } else {
        v = ar.ReadI32() != 0;
    }
}

}  // namespace

void CIWizInfo::Reset() {
    columnMap.clear();
    tagGroups.clear();
    filePath.clear();
    worksheetIndex = 0;
    columnCount = 0;
    tagGroupCount = 0;
    defaultAddressBook = false;
    manualMapping = false;
    profileName.clear();
    profilePassword.clear();
    fieldsMapped = false;
    autoFormat = false;
    diallingCode.clear();
    updateExisting = false;
    firstRowHoldsNames = false;
    generateNames = false;
    separator = 0;
}

void CIWizInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(typeTag);
        ar.WriteString(isoCountryCode);
        ar.WriteString(diallingCode);
        ar.WriteCount(columnMap.size());
        for (const auto& [column, property] : columnMap) {
            ar.WriteI32(column);
            ar.WriteI32(property);
        }
        ar.WriteCount(tagGroups.size());
        for (const auto& [id, name] : tagGroups) {
            ar.WriteU32(id);
            ar.WriteString(name);
        }
    } else {
        // Cleared first, as the loops below only add or replace entries and would leave old ones
        // behind.
        columnMap.clear();
        tagGroups.clear();
        typeTag = ar.ReadString();
        // Checked before the rest is read, so a foreign file ends here instead of being parsed as
        // counts and columns.
        if (typeTag != kTypeTag) throw CArchiveException("not an import rule");
        isoCountryCode = ar.ReadString();
        diallingCode = ar.ReadString();
        // The 8 equals the bytes of one pair, two 32-bit integers.
        const std::uint64_t columns = ar.ReadCount(8);
        for (std::uint64_t i = 0; i < columns; ++i) {
            const std::int32_t column = ar.ReadI32();
            const std::int32_t property = ar.ReadI32();
            columnMap[column] = static_cast<tagQVRX_CONTACT_PROPERTY>(property);
        }
        // An entry takes at least 5 bytes: 4 for the id and 1 for the name's length prefix.
        const std::uint64_t groups = ar.ReadCount(5);
        for (std::uint64_t i = 0; i < groups; ++i) {
            const std::uint32_t id = ar.ReadU32();
            tagGroups[id] = ar.ReadString();
        }
    }
    ar.Transfer(filePath);
    ar.Transfer(importType);
    ar.Transfer(worksheetIndex);
    ar.Transfer(columnCount);
    ar.Transfer(tagGroupCount);
    TransferBool(ar, defaultAddressBook);
    TransferBool(ar, manualMapping);
    ar.Transfer(profileName);
    // The slot itself stays in the layout, so the fields after it are read from the right place.
    if (ar.IsStoring()) {
        ar.WriteString("");  // the password never reaches the file
    } else {
        profilePassword = ar.ReadString();
    }
    TransferBool(ar, fieldsMapped);
    TransferBool(ar, autoFormat);
    TransferBool(ar, updateExisting);
    TransferBool(ar, firstRowHoldsNames);
    TransferBool(ar, generateNames);
    ar.Transfer(separator);
}

std::string CIWizInfo::ToBytes() const {
    CArchive ar;
    const_cast<CIWizInfo*>(this)->Serialize(ar);  // storing reads only
    return ar.Data();
}

bool CIWizInfo::SaveRule(const std::string& path, std::string& error) const {
    if (path.empty()) {
        error = "No filename has been specified.";
        return false;
    }
    if (!WriteFileAtomic(path, ToBytes())) {
        error = "Unable to save the Import Rule file " + path + ".";
        return false;
    }
    return true;
}

bool CIWizInfo::LoadRuleBytes(const std::string& bytes, std::string& error) {
    CIWizInfo loaded;
    // The flag is not in the file; without this copy the move below would reset it to false.
    loaded.modifyRule = modifyRule;
    try {
        CArchive ar(bytes);
        loaded.Serialize(ar);
    } catch (const CArchiveException&) {
        error = "The file is not a valid Import Rule file.";
        return false;
    }
    *this = std::move(loaded);
    return true;
}

bool CIWizInfo::LoadRule(const std::string& path, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        error = "Unable to open the Import Rule file " + path + ".";
        return false;
    }
    if (!LoadRuleBytes(bytes, error)) {
        // Replaces the text set by LoadRuleBytes with one that names the file.
        error = "The file " + path + " is not a valid Import Rule file.";
        return false;
    }
    return true;
}

}  // namespace missivant
