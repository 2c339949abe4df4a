#pragma once
// One reading of a drawing for two consumers: the text walk and a second walk (the properties)
// get the pairs each would get from a reading of its own. The first one leads: the reading ends
// when it is finished, and only its failures end the reading. A failure of the second one ends
// only its own part, and is kept for its caller.
#include <new>

#include "common/contract.h"
#include "dxf/pair.h"

namespace vx::dxf {

class PairTee final : public PairSink {
 public:
  // `filtered`: the reader asks recognises() before it hands a pair over (ASCII); the binary reader
  // hands over every pair.
  PairTee(PairSink& lead, PairSink& second, bool filtered) : lead_(lead), second_(second), filtered_(filtered) {}

  bool recognises(int code) const override { return lead_.recognises(code) || (listening() && second_.recognises(code)); }

  int on_pair(const Pair& pair) override {
    // Both are asked before either changes its state on this pair.
    const bool to_lead = !lead_.finished() && (!filtered_ || lead_.recognises(pair.code));
    const bool to_second = listening() && (!filtered_ || second_.recognises(pair.code));
    if (to_second) {
      try {
        second_code_ = second_.on_pair(pair);
      } catch (const std::bad_alloc&) {
        second_code_ = OVK_ERR_NO_MEMORY;
      } catch (...) {
        second_code_ = OVK_ERR_OTHER;
      }
    }
    return to_lead ? lead_.on_pair(pair) : OVK_OK;
  }

  bool finished() const override { return lead_.finished(); }

  void physical_end() override {
    lead_.physical_end();
    second_.physical_end();
  }

  // The second consumer's failure, 0 when it had none.
  int second_code() const { return second_code_; }

 private:
  bool listening() const { return second_code_ == OVK_OK && !second_.finished(); }

  PairSink& lead_;
  PairSink& second_;
  bool filtered_;
  int second_code_ = OVK_OK;
};

}  // namespace vx::dxf
