// The parental gate: no address leaves the game (the store page of rate-us, the promoted app,
// any later link) before a grown-up has answered it.
//
// What it asks: "Grown-ups, please tap forty-seven", the number written in words, spoken by a grown-up voice
// (again on the loudspeaker button) and marked with a parent-and-child badge, over four number
// cards: the number and three look-alikes (its digits swapped, one more or less in a digit).
// A grown-up taps it at once; a child of three to six reads neither the words nor two-digit
// numbers, and the look-alikes catch a guess from the digits heard. The number and the order of
// the cards come from the game's seed and the frame the gate opens in, so a play script sees
// the same gate every run.
//
// Scene objects, made over whatever scene is up (above its panels and the promotion popup,
// below the test adverts): "parentgate" (the panel; its veil takes every tap under it),
// "gateok" (the right card), "gatewrong", "gatewrong2", "gatewrong3", "gatelisten" (say it
// again), "gateclose".
//
// The right card closes the gate and runs the step it guards, if the behaviour that asked is
// still there. A wrong card, the close button and the back key close it and nothing else
// happens: the game is where it was. One gate at a time: asking while one is up does nothing.
// Log lines: "parental gate shown", "parental gate passed", "parental gate closed".
#pragma once
#include <functional>
#include <string>

#include "platform/core/engine.h"

class ParentGate : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ParentGate";
  static void reflect(eng::Reflect<ParentGate>& r);

  static constexpr const char* kPanelName = "parentgate";
  static constexpr int kOrder = 20000;  // above every scene's panels, below the test adverts

  // Shows the gate; `then` runs once it is passed while `asker` is still live.
  static void ask(eng::Behaviour& asker, std::function<void()> then);
  // Shows the gate; once passed, opens `url` (logged as every address the game opens).
  static void open_url(eng::Behaviour& asker, const std::string& url);
  // The gate on screen, or null.
  static ParentGate* shown(eng::Engine& engine);

  // The number asked for, and the four on the cards (the right one among them).
  struct Question {
    int answer = 0;
    int cards[4] = {};
  };
  // The question drawn from `seed`; every number is one of the spoken ones.
  static Question question_for(uint64_t seed);
  // "forty-seven".
  static std::string words_for(int n);

  ~ParentGate() override;

  // Card `n` (0..3) was tapped.
  void answer(int n);
  // Say the question again.
  void listen();
  // Close without passing.
  void close();

 private:
  void build(const Question& q);
  void finish(bool passed);

  Question question_;
  std::function<void()> then_;
  uint64_t asker_ = 0;
  int back_handler_ = 0;
  bool done_ = false;
};
