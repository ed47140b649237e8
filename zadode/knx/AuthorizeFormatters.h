#ifndef ZADODE_KNX_AUTHORIZEFORMATTERS_H
#define ZADODE_KNX_AUTHORIZEFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/UIntFormatter.h"

namespace zadode {
namespace knx {

// Payload of A_Authorize_Request: a reserved octet 0, the key (4, most
// significant first). The key is a secret: nothing here prints it.
class Authorize_Request_Formatter : public Formatter
{
public:
    Authorize_Request_Formatter();
    ~Authorize_Request_Formatter() override;

    unsigned int getKey() const { return key_.get(); }
    void setKey(unsigned int key) { key_.set(key); }

private:
    ByteFormatter reserved_;
    UIntFormatter key_;
};

// Payload of A_Key_Write: access level, key (4, most significant first).
class Key_Write_Formatter : public Formatter
{
public:
    Key_Write_Formatter();
    ~Key_Write_Formatter() override;

    unsigned char getLevel() const { return level_.get(); }
    void setLevel(unsigned char level) { level_.set(level); }
    unsigned int getKey() const { return key_.get(); }
    void setKey(unsigned int key) { key_.set(key); }

private:
    ByteFormatter level_;
    UIntFormatter key_;
};

// Payload of A_Authorize_Response and A_Key_Response: the access level.
class Level_Formatter : public Formatter
{
public:
    Level_Formatter();
    ~Level_Formatter() override;

    unsigned char getLevel() const { return level_.get(); }
    void setLevel(unsigned char level) { level_.set(level); }

private:
    ByteFormatter level_;
};

typedef Level_Formatter Authorize_Response_Formatter;
typedef Level_Formatter Key_Response_Formatter;

} // namespace knx
} // namespace zadode

#endif
