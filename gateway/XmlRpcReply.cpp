/*
 * Turns the text of an XML-RPC reply into an XmlRpcValue, or into an error code with a detail
 * text. Read feeds the text to expat, whose callbacks keep a stack of open elements, check where
 * each may stand and append values to a flat node list. Build then fills the caller's value from
 * that list, only after the whole document was accepted. The first failure stops the parser and is
 * the one reported. Neither the callbacks nor Build recurse, so a deeply nested reply does not use
 * up the thread's stack here.
 */
#include "gateway/XmlRpcReply.h"

#include <expat.h>
#include <xmlrpcpp/XmlRpcException.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <ctime>
#include <exception>
#include <utility>
#include <vector>

#include "platform/TextCodec.h"

namespace missivant {
namespace {

using XmlRpc::XmlRpcValue;

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True for an empty text too, which lets a <value> with nothing before its type element pass.
bool IsXmlSpace(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsXmlSpace(c); });
}

// Returns a view into the caller's text, so nothing is copied and the text must outlive the
// result.
std::string_view TrimXmlSpace(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The name of an element without its namespace prefix ("ex:nil" is "nil").
std::string_view LocalName(const XML_Char* tag) {
    const std::string_view name(tag);
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The kind decides how an element's text is converted and which type Build gives the slot. Several
// type elements share one kind, so their differences in width are not kept.
enum class Kind : std::uint8_t {
    kPending,  // a <value> whose type is not known yet
    kNil,
    kBoolean,
    kInt,
    kDouble,
    kString,
    kDateTime,
    kBase64,
    kArray,
    kStruct,
};

bool KindOfTypeElement(std::string_view name, Kind& kind) {
    // Names are matched with their case and without a prefix, as LocalName leaves them. The wide
    // integer types are accepted by name, but ParseInteger still limits their values to the range
    // of int.
    static constexpr std::pair<std::string_view, Kind> kTypes[] = {
        {"string", Kind::kString},
        {"int", Kind::kInt},
        {"i4", Kind::kInt},
        {"i8", Kind::kInt},
        {"i1", Kind::kInt},
        {"i2", Kind::kInt},
        {"biginteger", Kind::kInt},
        {"boolean", Kind::kBoolean},
        {"double", Kind::kDouble},
        {"float", Kind::kDouble},
        {"bigdecimal", Kind::kDouble},
        {"dateTime.iso8601", Kind::kDateTime},
        {"base64", Kind::kBase64},
        {"array", Kind::kArray},
        {"struct", Kind::kStruct},
        {"nil", Kind::kNil},
    };
    for (const auto& [typeName, typeKind] : kTypes) {
        if (typeName == name) {
            kind = typeKind;
            return true;
        }
    }
    return false;
}

// A date and time as six numbers, packed to keep nodes small.
std::int64_t PackDateTime(const std::tm& t) {
    // Two decimal digits for each part after the year: 15 March 2024, 14:25:30 becomes
    // 20240315142530. Each of those parts must lie within 0 to 99, which ParseDateTime ensures.
    std::int64_t packed = t.tm_year;
    for (const int part : {t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}) packed = packed * 100 + part;
    return packed;
}

std::tm UnpackDateTime(std::int64_t packed) {
    std::tm t{};
    // Takes the parts off in the reverse of the packing order, seconds first; what remains after
    // five divisions is the year.
    for (int* part : {&t.tm_sec, &t.tm_min, &t.tm_hour, &t.tm_mday, &t.tm_mon}) {
        *part = static_cast<int>(packed % 100);
        packed /= 100;
    }
    t.tm_year = static_cast<int>(packed);
    t.tm_isdst = -1;
    return t;
}

// One value of the reply, kept until the document has been read in full. The
// children of an array or struct are a chain in document order.
struct Node {
    // Doubles as the buffer for the text of every scalar type while its element is open. Convert
    // empties it once a number, boolean or date has been read from it.
    std::string text;  // a string's text, base64's bytes, a pending value's own text
    double real = 0;
    std::int64_t when = 0;  // PackDateTime
    int integer = 0;
    std::int32_t name = -1;  // a struct member's name, in Decoder::names_
    // Links are indexes into Decoder::nodes_, not pointers, because that vector moves its nodes as
    // it grows. -1 ends a chain or marks an empty one.
    std::int32_t firstChild = -1;
    std::int32_t lastChild = -1;
    std::int32_t nextSibling = -1;
    // The number of children, from which Build sizes an array before filling it.
    std::int32_t count = 0;
    Kind kind = Kind::kPending;
    bool boolean = false;
};

// The elements of the document, by where they may stand.
enum class Element : std::uint8_t {
    kMethodResponse,
    kParams,
    kParam,
    kFault,
    kValue,
    kScalar,  // a type element holding text: string, int, boolean, ...
    kNil,
    kArray,
    kData,
    kStruct,
    kMember,
    kName,
};

// One open element. The frames form the path from the root to the current position, and the top
// one decides which child elements and what text are allowed next.
struct Frame {
    Element element = Element::kMethodResponse;
    std::int32_t node = -1;   // the value the element belongs to (a member: its struct)
    // Also tells whether the member already has its value: -1 until then.
    std::int32_t child = -1;  // a member's value
    bool hasChild = false;    // the one child element it may hold has been seen
    bool hasName = false;     // a member's name has been seen
    std::string name;         // a member's name
};

bool ParseInteger(std::string_view text, int& out) {
    text = TrimXmlSpace(text);
    // std::from_chars accepts a minus sign but no leading plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached, so "12a" and "1 2" are refused instead of being read as 12 and 1.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    // Read as long long first, so that 2147483648 is recognised as too large for an int rather
    // than cut down to one. `out` is written only on success.
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseDouble(std::string_view text, double& out) {
    text = TrimXmlSpace(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // std::from_chars ignores the locale, so the decimal separator is a point whatever the user's
    // settings.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseBoolean(std::string_view text, bool& out) {
    text = TrimXmlSpace(text);
    // Only the two digits count; "true" and "false" are refused.
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

// "YYYYMMDDTHH:MM:SS" or "YYYY-MM-DDTHH:MM:SS", into a tm as XmlRpc++ keeps it
// (the full year, the month 1 to 12).
bool ParseDateTime(std::string_view text, std::tm& out) {
    text = TrimXmlSpace(text);
    std::string compact;
    // The dashed form loses its two dashes and so becomes the 17-character form:
    // "2024-03-15T14:25:30" turns into "20240315T14:25:30". Only one layout has to be checked
    // below.
    if (text.size() == 19 && text[4] == '-' && text[7] == '-') {
        compact =
            std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8));
    } else if (text.size() == 17) {
        compact = std::string(text);
    } else {
        return false;
    }
    // Both branches above leave exactly 17 characters, so the fixed positions here and in `number`
    // are in range.
    if (compact[8] != 'T' || compact[11] != ':' || compact[14] != ':') return false;
    auto number = [&](std::size_t at, std::size_t digits, int& value) {
        value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (compact[i] < '0' || compact[i] > '9') return false;
            value = value * 10 + (compact[i] - '0');
        }
        return true;
    };
    std::tm t{};
    if (!number(0, 4, t.tm_year) || !number(4, 2, t.tm_mon) || !number(6, 2, t.tm_mday) ||
        !number(9, 2, t.tm_hour) || !number(12, 2, t.tm_min) || !number(15, 2, t.tm_sec))
        return false;
    // A range check only, not a calendar check: 31 February passes. Seconds go up to 61, the range
    // that C allows for leap seconds.
    if (t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
        t.tm_sec > 61)
        return false;
    t.tm_isdst = -1;
    out = t;
    return true;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64; white space anywhere is ignored, padding may be left out.
bool DecodeBase64(std::string_view text, std::string& out) {
    out.clear();
    // Six bits come in per symbol and a byte goes out once eight are held. For "TWE=" the values
    // 19, 22 and 4 give "M" after the second symbol with four bits left, then "a" after the third
    // with two bits left, which are dropped. Older bits shifted off the top of `bits` have already
    // been written.
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t symbols = 0;
    bool padding = false;
    for (const char c : text) {
        if (IsXmlSpace(c)) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int digit = Base64Digit(c);
        // Nothing but white space and more "=" may follow the first "=".
        if (digit < 0 || padding) return false;
        ++symbols;
        bits = (bits << 6) | static_cast<std::uint32_t>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // A last group of two or three symbols yields one or two bytes, but a single symbol holds only
    // six bits and cannot make one.
    return symbols % 4 != 1;
}

// Reads the document with expat, into a flat list of nodes.
class Decoder {
public:
    // Serves one document: Decode does not reset the nodes, the frames or the error, so a second
    // reply needs a new Decoder.
    explicit Decoder(int maxNesting) : maxNesting_(maxNesting) {}
    ~Decoder() {
        if (parser_) XML_ParserFree(parser_);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool Decode(std::string_view text, XmlRpcValue& value, XmlRpcReplyOutcome& outcome) {
        value.clear();
        outcome = XmlRpcReplyOutcome{};
        // Build runs only on a complete tree. Its exceptions are turned into an ordinary failure
        // here, so the caller sees one kind of error.
        if (Read(text)) {
            try {
                Build(value);
            } catch (const XmlRpc::XmlRpcException&) {
                Fail(XmlRpcReplyError::kInvalidValue, "the value could not be built");
            } catch (const std::exception&) {
                Fail(XmlRpcReplyError::kInvalidValue, "the value could not be built");
            }
        }
        // Checked after both steps, since Build can fail with the value partly filled; clearing it
        // keeps a failed reply from leaving pieces behind.
        if (error_ != XmlRpcReplyError::kNone) {
            value.clear();
            outcome.error = error_;
            outcome.detail = std::move(detail_);
            return false;
        }
        outcome.fault = fault_;
        return true;
    }

private:
    bool Read(std::string_view text) {
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) {
            Fail(XmlRpcReplyError::kInvalidValue, "no XML parser could be made");
            return false;
        }
        // Expat hands this pointer back to the handlers as `self`, which is how the static
        // functions find their Decoder.
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Decoder::OnStart, &Decoder::OnEnd);
        XML_SetCharacterDataHandler(parser_, &Decoder::OnText);
        XML_SetStartDoctypeDeclHandler(parser_, &Decoder::OnDoctype);
        XML_SetUnknownEncodingHandler(parser_, &Decoder::OnUnknownEncoding, nullptr);
        // XML_Parse takes its length as an int, so the text goes in pieces of 1 MiB. Expat keeps
        // its state between them, and a tag may be split across two pieces.
        constexpr std::size_t kChunk = 1u << 20;
        std::size_t at = 0;
        // Runs at least once, so an empty text still gets its final call and expat reports the
        // missing root element.
        do {
            const std::size_t length = std::min(kChunk, text.size() - at);
            const bool last = at + length == text.size();
            if (XML_Parse(parser_, text.data() + at, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                // A failure found by a handler also makes XML_Parse return an error, as Fail stops
                // the parser. The more exact reason recorded then is kept, and only a syntax error
                // of the document itself is described here. Before the root element was seen, it
                // counts as no method response at all.
                if (error_ == XmlRpcReplyError::kNone) {
                    Fail(sawRoot_ ? XmlRpcReplyError::kInvalidValue : XmlRpcReplyError::kNoMethodResponse,
                         std::string("the reply is not well-formed XML: ") +
                             XML_ErrorString(XML_GetErrorCode(parser_)));
                }
                return false;
            }
            at += length;
        } while (at < text.size());
        if (error_ == XmlRpcReplyError::kNone && root_ < 0)
            Fail(XmlRpcReplyError::kNoParamOrFault, "the reply holds no value");
        return error_ == XmlRpcReplyError::kNone;
    }

    // Fills `value` from the nodes, top down, with a stack of its own. Arrays are
    // sized before their elements are filled, so the slots stay where they are.
    void Build(XmlRpcValue& value) {
        // Each entry pairs a node with the slot it fills. The slots are pointers into the value
        // being built, so a container must not be resized or cleared while entries for its
        // children wait.
        std::vector<std::pair<std::int32_t, XmlRpcValue*>> todo{{root_, &value}};
        std::vector<std::pair<std::int32_t, XmlRpcValue*>> members;
        while (!todo.empty()) {
            const auto [index, slot] = todo.back();
            todo.pop_back();
            Node& node = nodes_[static_cast<std::size_t>(index)];
            slot->clear();  // a repeated struct member: the last one counts
            switch (node.kind) {
                case Kind::kPending:
                case Kind::kNil:
                    break;
                case Kind::kBoolean:
                    *slot = node.boolean;
                    break;
                case Kind::kInt:
                    *slot = node.integer;
                    break;
                case Kind::kDouble:
                    *slot = node.real;
                    break;
                case Kind::kString:
                    // The slot was cleared above, so the conversion to a reference makes it a
                    // string. The text can be moved because each node is visited once.
                    static_cast<std::string&>(*slot) = std::move(node.text);
                    break;
                case Kind::kDateTime:
                    static_cast<std::tm&>(*slot) = UnpackDateTime(node.when);
                    break;
                case Kind::kBase64:
                    static_cast<XmlRpcValue::BinaryData&>(*slot).assign(node.text.begin(), node.text.end());
                    break;
                case Kind::kArray: {
                    slot->setSize(node.count);
                    int i = 0;
                    for (std::int32_t c = node.firstChild; c >= 0;
                         c = nodes_[static_cast<std::size_t>(c)].nextSibling)
                        todo.emplace_back(c, &(*slot)[i++]);
                    break;
                }
                case Kind::kStruct: {
                    slot->begin();  // an empty struct until members are added
                    members.clear();
                    // Looking up the name creates the member's slot. For members a, b, a the first
                    // and the third share one slot; the first and everything nested in it are
                    // finished before the third is taken from the stack and clears that slot, so
                    // no waiting entry points into a cleared value.
                    for (std::int32_t c = node.firstChild; c >= 0;
                         c = nodes_[static_cast<std::size_t>(c)].nextSibling)
                        members.emplace_back(c, &(*slot)[names_[static_cast<std::size_t>(
                                                    nodes_[static_cast<std::size_t>(c)].name)]]);
                    // Reversed, so that of two members of one name the later is filled last.
                    todo.insert(todo.end(), members.rbegin(), members.rend());
                    break;
                }
            }
        }
    }

    static void XMLCALL OnStart(void* self, const XML_Char* tag, const XML_Char**) {
        // The prefix is removed here, so the rest of the decoder compares plain names.
        static_cast<Decoder*>(self)->Guarded([&](Decoder& d) { d.Start(LocalName(tag)); });
    }
    static void XMLCALL OnEnd(void* self, const XML_Char*) {
        static_cast<Decoder*>(self)->Guarded([](Decoder& d) { d.End(); });
    }
    static void XMLCALL OnText(void* self, const XML_Char* text, int length) {
        static_cast<Decoder*>(self)->Guarded(
            [&](Decoder& d) { d.Text(std::string_view(text, static_cast<std::size_t>(length))); });
    }
    static void XMLCALL OnDoctype(void* self, const XML_Char* name, const XML_Char*, const XML_Char*, int) {
        // Refused: a reply has no use for one, and its entity declarations could be made to swell.
        auto* d = static_cast<Decoder*>(self);
        // The declaration comes before the root element, so the name it gives decides whether the
        // text at least claimed to be a method response.
        d->Fail(LocalName(name) == "methodResponse" ? XmlRpcReplyError::kInvalidValue
                                                    : XmlRpcReplyError::kNoMethodResponse,
                "the reply declares a document type");
    }
    // Windows-1252, which expat does not know by itself.
    static int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
        std::string lower(name);
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // An error return makes expat refuse the document as having an unknown encoding.
        if (lower != "windows-1252" && lower != "cp1252") return XML_STATUS_ERROR;
        // Expat wants the code point of each of the 256 bytes: 0x80, the euro sign, maps to
        // 0x20AC. A byte whose conversion cannot be decoded stands for its own number. Each
        // character is a single byte, so no convert function is needed.
        for (int b = 0; b < 256; ++b) {
            const std::string utf8 = Utf8FromWindows1252(std::string(1, static_cast<char>(b)));
            std::size_t pos = 0;
            char32_t cp = 0;
            info->map[b] = DecodeUtf8(utf8, pos, cp) ? static_cast<int>(cp) : b;
        }
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    // No exception may cross expat's C frames.
    template <typename F>
    void Guarded(F&& work) {
        // Expat may still call a handler after it was told to stop. After a failure the frames may
        // no longer match the document, so such calls are ignored.
        if (error_ != XmlRpcReplyError::kNone) return;
        try {
            work(*this);
        } catch (const std::exception&) {
            Fail(XmlRpcReplyError::kInvalidValue, "out of memory");
        }
    }

    void Fail(XmlRpcReplyError error, std::string what) {
        // The first failure wins; those that follow are mostly its consequences.
        if (error_ != XmlRpcReplyError::kNone) return;
        error_ = error;
        detail_ = std::move(what);
        if (parser_) {
            // Expat counts lines from 1 but columns from 0, hence the added 1.
            detail_ += " (line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                       std::to_string(XML_GetCurrentColumnNumber(parser_) + 1) + ")";
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    void Unexpected(std::string_view tag, XmlRpcReplyError error = XmlRpcReplyError::kInvalidValue) {
        Fail(error, "unexpected element <" + std::string(tag) + ">");
    }

    void Push(Element element, std::int32_t node = -1) {
        Frame frame;
        frame.element = element;
        frame.node = node;
        frames_.push_back(std::move(frame));
    }

    // A new value, appended to the children of `parent` (-1: the reply's own value).
    std::int32_t NewValue(std::int32_t parent) {
        const auto index = static_cast<std::int32_t>(nodes_.size());
        // The node is added before any reference is taken, because growing the vector may move
        // every node. Callers likewise keep the returned index, not a reference.
        nodes_.emplace_back();
        // For an array holding an inner array of one string and then a number, the nodes are 0, 1,
        // 2 and 3: node 0 has first child 1, node 1 has next sibling 3, and node 0 counts two
        // children. Node 2 hangs below node 1 only.
        if (parent >= 0) {
            Node& p = nodes_[static_cast<std::size_t>(parent)];
            if (p.lastChild >= 0)
                nodes_[static_cast<std::size_t>(p.lastChild)].nextSibling = index;
            else
                p.firstChild = index;
            p.lastChild = index;
            ++p.count;
        }
        return index;
    }

    void Start(std::string_view tag) {
        // No open element means this is the root. It is noted as seen even when its name is wrong.
        if (frames_.empty()) {
            sawRoot_ = true;
            if (tag != "methodResponse")
                return Fail(XmlRpcReplyError::kNoMethodResponse,
                            "the reply is <" + std::string(tag) + ">, not <methodResponse>");
            return Push(Element::kMethodResponse);
        }
        // Push may move the frames, so whatever `top` has to remember is set before the call.
        Frame& top = frames_.back();
        switch (top.element) {
            case Element::kMethodResponse:
                if (tag != "params" && tag != "fault")
                    return Unexpected(tag, XmlRpcReplyError::kNoParamOrFault);
                // A second <params> or <fault>, or one of each, is an invalid value rather than a
                // missing one: the reply did have its part.
                if (top.hasChild) return Unexpected(tag);
                top.hasChild = true;
                fault_ = tag == "fault";
                return Push(fault_ ? Element::kFault : Element::kParams);
            case Element::kParams:
                if (tag != "param") return Unexpected(tag, XmlRpcReplyError::kNoParamOrFault);
                if (top.hasChild) return Fail(XmlRpcReplyError::kInvalidValue, "more than one <param>");
                top.hasChild = true;
                return Push(Element::kParam);
            case Element::kParam:
            case Element::kFault:
                if (tag != "value" || top.hasChild) return Unexpected(tag);
                top.hasChild = true;
                // A fault's value is read like a result; only fault_ tells the two apart in the
                // outcome.
                root_ = NewValue(-1);
                return Push(Element::kValue, root_);
            case Element::kValue:
                return StartType(tag);
            case Element::kArray:
                if (tag != "data" || top.hasChild) return Unexpected(tag);
                top.hasChild = true;
                // <data> passes on the array's node, so the values inside it become the array's
                // own children.
                return Push(Element::kData, top.node);
            case Element::kData: {
                if (tag != "value") return Unexpected(tag);
                const std::int32_t parent = top.node;
                return Push(Element::kValue, NewValue(parent));
            }
            case Element::kStruct:
                if (tag != "member") return Unexpected(tag);
                // The member carries its struct's node, which becomes the parent of the member's
                // value.
                return Push(Element::kMember, top.node);
            case Element::kMember:
                // Name and value may come in either order, but each only once.
                if (tag == "name" && !top.hasName) {
                    top.hasName = true;
                    return Push(Element::kName);
                }
                if (tag == "value" && top.child < 0) {
                    const std::int32_t parent = top.node;
                    const std::int32_t child = NewValue(parent);
                    frames_.back().child = child;
                    return Push(Element::kValue, child);
                }
                return Unexpected(tag);
            case Element::kScalar:
            case Element::kNil:
            case Element::kName:
                return Unexpected(tag);
        }
    }

    void StartType(std::string_view tag) {
        Frame& top = frames_.back();
        // This reference stays valid throughout the method, since no node is added here.
        Node& node = nodes_[static_cast<std::size_t>(top.node)];
        Kind kind = Kind::kPending;
        if (top.hasChild || !KindOfTypeElement(tag, kind)) return Unexpected(tag);
        // Layout white space before the type element was collected as possible untyped text.
        // Anything else there would make the value ambiguous.
        if (!IsXmlSpace(node.text))
            return Fail(XmlRpcReplyError::kInvalidValue, "text beside a type element");
        // Swapping with an empty string also gives up the buffer, and the type element's own text
        // then starts from nothing.
        std::string().swap(node.text);
        top.hasChild = true;
        node.kind = kind;
        const std::int32_t index = top.node;
        switch (kind) {
            case Kind::kArray:
            case Kind::kStruct:
                // Only arrays and structs count as levels, and only while open: with a limit of 2,
                // an array in an array passes and a third inside them fails, while any number may
                // stand side by side.
                if (openContainers_ >= maxNesting_)
                    return Fail(XmlRpcReplyError::kInvalidValue,
                                "values are nested deeper than " + std::to_string(maxNesting_) + " levels");
                ++openContainers_;
                return Push(kind == Kind::kArray ? Element::kArray : Element::kStruct, index);
            case Kind::kNil:
                return Push(Element::kNil, index);
            default:
                return Push(Element::kScalar, index);
        }
    }

    void Text(std::string_view text) {
        // Expat reports character data only inside the root element, so there is a frame to look
        // at. One run of text may arrive in several pieces, around an entity for example, so the
        // cases below append.
        Frame& top = frames_.back();
        switch (top.element) {
            case Element::kValue:
                if (top.hasChild) {
                    if (!IsXmlSpace(text))
                        Fail(XmlRpcReplyError::kInvalidValue, "text beside a type element");
                    return;
                }
                // Kept whole, white space included, because this is the value itself if no type
                // element follows.
                nodes_[static_cast<std::size_t>(top.node)].text.append(text);
                return;
            case Element::kScalar:
                nodes_[static_cast<std::size_t>(top.node)].text.append(text);
                return;
            case Element::kName:
                // A name element is opened only directly inside a member, so the frame below the
                // top is that member's.
                frames_[frames_.size() - 2].name.append(text);
                return;
            default:
                if (!IsXmlSpace(text)) Fail(XmlRpcReplyError::kInvalidValue, "unexpected text");
                return;
        }
    }

    void End() {
        // Moved out before the pop, because the member case still needs the collected name.
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        switch (frame.element) {
            case Element::kMethodResponse:
                if (!frame.hasChild) Fail(XmlRpcReplyError::kNoParamOrFault, "no <params> and no <fault>");
                return;
            case Element::kParams:
                if (!frame.hasChild) Fail(XmlRpcReplyError::kNoParamOrFault, "no <param> in <params>");
                return;
            case Element::kParam:
            case Element::kFault:
                if (!frame.hasChild) Fail(XmlRpcReplyError::kInvalidValue, "no <value>");
                return;
            case Element::kValue: {
                Node& node = nodes_[static_cast<std::size_t>(frame.node)];
                // An empty <value></value> becomes an empty string in this way, not a nil.
                if (node.kind == Kind::kPending) node.kind = Kind::kString;  // untyped text is a string
                return;
            }
            case Element::kScalar:
                // Only now is the text of the type element complete.
                return Convert(nodes_[static_cast<std::size_t>(frame.node)]);
            case Element::kArray:
            case Element::kStruct:
                --openContainers_;
                return;
            case Element::kMember:
                // Checked at the end tag, since either part may come first. A name element that is
                // present but empty is accepted.
                if (!frame.hasName || frame.child < 0)
                    return Fail(XmlRpcReplyError::kInvalidValue, "a struct member without a name or a value");
                // The name is stored beside the nodes, and the value's node keeps its index, taken
                // before the name is added.
                nodes_[static_cast<std::size_t>(frame.child)].name = static_cast<std::int32_t>(names_.size());
                names_.push_back(std::move(frame.name));
                return;
            case Element::kData:
            case Element::kNil:
            case Element::kName:
                return;
        }
    }

    // Reads the text of a type element as its value.
    void Convert(Node& node) {
        if (node.kind == Kind::kBase64) {
            std::string bytes;
            if (!DecodeBase64(node.text, bytes))
                return Fail(XmlRpcReplyError::kInvalidValue, "a <base64> value that is not Base64");
            // The decoded bytes replace the Base64 text in the same field, from which Build copies
            // them as binary data.
            node.text = std::move(bytes);
            return;
        }
        bool ok = true;
        const char* what = "";
        switch (node.kind) {
            case Kind::kBoolean:
                ok = ParseBoolean(node.text, node.boolean);
                what = "a <boolean> value that is not 0 or 1";
                break;
            case Kind::kInt:
                ok = ParseInteger(node.text, node.integer);
                what = "an integer value that is not a number or lies beyond 32 bits";
                break;
            case Kind::kDouble:
                ok = ParseDouble(node.text, node.real);
                what = "a <double> value that is not a number";
                break;
            case Kind::kDateTime: {
                std::tm when{};
                ok = ParseDateTime(node.text, when);
                node.when = PackDateTime(when);
                what = "a <dateTime.iso8601> value that is not a date and time";
                break;
            }
            // A string needs no conversion and keeps its text exactly, leading and trailing white
            // space included.
            default:
                return;
        }
        // The text is no longer needed once it has been converted, and freeing it keeps a long
        // list of numbers small.
        std::string().swap(node.text);
        if (!ok) Fail(XmlRpcReplyError::kInvalidValue, what);
    }

    const int maxNesting_;
    XML_Parser parser_ = nullptr;
    std::vector<Node> nodes_;
    std::vector<std::string> names_;
    std::vector<Frame> frames_;
    // Arrays and structs open at this moment; compared with maxNesting_ before another is opened.
    int openContainers_ = 0;
    std::int32_t root_ = -1;
    // Separates a text that never became a reply from a reply that broke off.
    bool sawRoot_ = false;
    bool fault_ = false;
    XmlRpcReplyError error_ = XmlRpcReplyError::kNone;
    std::string detail_;
};

}  // namespace

bool DecodeXmlRpcReply(std::string_view text, XmlRpcValue& value, XmlRpcReplyOutcome& outcome,
                       int maxNesting) {
    // A fresh Decoder for each call, with nothing shared between calls; its destructor frees the
    // parser on every way out.
    Decoder decoder(maxNesting);
    return decoder.Decode(text, value, outcome);
}

}  // namespace missivant
