#ifndef ZADODE_KNX_BASETELEGRAMFORMATTER_H
#define ZADODE_KNX_BASETELEGRAMFORMATTER_H

#include "zadode/knx/GreedyFormatter.h"

namespace zadode {
namespace knx {

// What every telegram template offers besides its frame: the message code,
// and a greedy formatter the caller may append (addFormatter) to take every
// remaining octet of a telegram of unknown layout.
class BaseTelegramFormatter
{
public:
    BaseTelegramFormatter() = default;
    virtual ~BaseTelegramFormatter();

    virtual void setMessageCode(unsigned char code) = 0;
    virtual unsigned char getMessageCode() const = 0;

    GreedyFormatter* getGreedyFormatter() { return &greedy_; }
    const GreedyFormatter* getGreedyFormatter() const { return &greedy_; }

    BaseTelegramFormatter(const BaseTelegramFormatter&) = delete;
    BaseTelegramFormatter& operator=(const BaseTelegramFormatter&) = delete;

private:
    GreedyFormatter greedy_;
};

} // namespace knx
} // namespace zadode

#endif
