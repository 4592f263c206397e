/*
 * Fills the answer from the tags of an XML reply, after a plain text search for the XML
 * declaration has decided whether the reply is read at all.
 */
#include "account/UpdateInfo.h"

#include "gateway/XmlText.h"

namespace missivant {

bool CUpdateInfo::ParseXml(std::string_view reply) {
    if (reply.find("<?xml version") == std::string_view::npos) return false;
    updateAllowed = XmlGetTagBool(reply, "ver_allow_update");
    major = XmlGetTagInt(reply, "ver_major");
    minor = XmlGetTagInt(reply, "ver_minor");
    revision = XmlGetTagInt(reply, "ver_revision");
    versionHash = XmlGetTagInt(reply, "ver_hash");
    crc = XmlGetTagInt(reply, "ver_CRC");
    exactBytes = XmlGetTagInt(reply, "ver_exact_bytes");
    description = XmlGetTagText(reply, "ver_update_desc");
    descriptionHtml = XmlGetTagText(reply, "ver_update_desc_html");
    path = XmlGetTagText(reply, "ver_path");
    fileName = XmlGetTagText(reply, "ver_file_name");
    released = XmlGetTagTime(reply, "ver_date_released");
    // Clears the mark of an earlier failed call, so a reused answer counts as good again after
    // this reply.
    error = false;
    return true;
}

}  // namespace missivant
