// CSentboxActiveIndex: the status index, message id -> a copy of each sent row
// whose delivery report is still awaited. Owned by the sent-items manager; the
// delivery-status thread walks it, replaces and removes entries; the Sent Items
// and Deleted Items views look entries up and put rows back; the main frame's timer
// counts it. Every operation takes the index's own lock for its duration.
#pragma once

#include "gateway/ActiveRowMap.h"
#include "gateway/SentboxRow.h"

namespace missivant {

class CSentboxActiveIndex final : public CActiveRowMap<CSentboxRow> {};

}  // namespace missivant
