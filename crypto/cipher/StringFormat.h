#pragma once
// Byte-string codecs: hexadecimal, MIME base 64, UU and XX text, and the
// plain copy. Each codec has a registered format number.
//
// Text handling: MIME64 is written as one line with "=" padding; UU and XX
// are written as lines of at most 45 bytes, each led by its length
// character, separated by CR LF. When decoding, CR, LF, space and tab are
// skipped (UU also takes a space for the value 0 inside a line), hex digits
// are accepted in either case, and padding may be left off; anything else
// outside the alphabet is an error.

#include "crypto/cipher/Protection.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace dorvane {

class EStringFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TStringFormat {
public:
    virtual ~TStringFormat() = default;
    // Codec text to bytes (the text must pass IsValid(value, true)).
    virtual std::string ToStr(std::string_view value) const;
    // Bytes to codec text.
    virtual std::string StrTo(std::string_view value) const;
    // toStr: value is codec text about to be turned into bytes; otherwise
    // value is bytes about to be turned into codec text.
    virtual bool IsValid(std::string_view value, bool toStr) const;
    virtual std::string_view Name() const { return "copy Input to Output"; }
    virtual int Format() const { return 1; }
    // The alphabet followed by characters tolerated in input.
    virtual std::string_view CharTable() const { return {}; }
};

class TStringFormat_HEX : public TStringFormat {
public:
    std::string ToStr(std::string_view value) const override;
    std::string StrTo(std::string_view value) const override;
    bool IsValid(std::string_view value, bool toStr) const override;
    std::string_view Name() const override { return "Hexadecimal"; }
    int Format() const override { return 16; }
    std::string_view CharTable() const override { return "0123456789ABCDEFabcdef \t\r\n"; }
};

class TStringFormat_HEXL final : public TStringFormat_HEX {
public:
    std::string_view Name() const override { return "Hexadecimal lowercase"; }
    int Format() const override { return 1016; }
    std::string_view CharTable() const override { return "0123456789abcdefABCDEF \t\r\n"; }
};

class TStringFormat_MIME64 final : public TStringFormat {
public:
    std::string ToStr(std::string_view value) const override;
    std::string StrTo(std::string_view value) const override;
    bool IsValid(std::string_view value, bool toStr) const override;
    std::string_view Name() const override { return "MIME Base 64"; }
    int Format() const override { return 4196; }
    std::string_view CharTable() const override
    {
        return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \t\r\n";
    }
};

class TStringFormat_UU : public TStringFormat {
public:
    std::string ToStr(std::string_view value) const override;
    std::string StrTo(std::string_view value) const override;
    bool IsValid(std::string_view value, bool toStr) const override;
    std::string_view Name() const override { return "UU Coding"; }
    int Format() const override { return 21845; }
    std::string_view CharTable() const override
    {
        return "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ \t\r\n";
    }

protected:
    // UU takes a space for the value 0 inside a line, as old encoders wrote it.
    virtual bool SpaceIsZero() const { return true; }

private:
    int Value(char c) const;
    // Line-by-line decode; false on text the codec cannot read.
    bool Decode(std::string_view value, std::string* out) const;
};

class TStringFormat_XX final : public TStringFormat_UU {
public:
    std::string_view Name() const override { return "XX Coding"; }
    int Format() const override { return 22616; }
    std::string_view CharTable() const override
    {
        return "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz \t\r\n";
    }

protected:
    bool SpaceIsZero() const override { return false; }
};

// The registered codec of format, or nullptr.
const TStringFormat* FindStringFormat(int format);
// The registered codec of format; raises EStringFormat when there is none.
const TStringFormat& StringFormat(int format);

// Bytes to the text of format, and back, with the codec's checks and messages.
std::string BytesToFormat(std::string_view bytes, int format);
std::string FormatToBytes(std::string_view text, int format);

} // namespace dorvane
