// A source of the engine control: a thread (CMyThread) that knows its owner.
#pragma once

#include "engine/CMyThread.h"

class CardJobOwner;

class CSourceCtx : public CMyThread {
public:
    explicit CSourceCtx(CardJobOwner* owner) : m_pOwner(owner) {}
    ~CSourceCtx() override;

    bool Start() override { return CMyThread::Start(); }
    bool Stop(unsigned ms) override { return CMyThread::Stop(ms); }

    CardJobOwner* Owner() const { return m_pOwner; }

protected:
    CardJobOwner* m_pOwner;
};
