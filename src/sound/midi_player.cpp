/*
 * Plays a MIDI event list through a synthesizer into interleaved 16-bit stereo. Start takes over
 * the sequence, resets the channels and rewinds; Render then alternates between dispatching the
 * events due in a step and rendering that step's frames. Fade only arms a countdown that Render
 * works off, while Stop takes effect at once. They share the position, step and fade fields with
 * no lock here, so calls must not overlap.
 */
#include "sound/midi_player.h"

#include <algorithm>
#include <cstring>

void MidiPlayer::ResetChannels() {
  for (int c = 0; c < 16; ++c) {
    bankMsb[c] = bankLsb[c] = program[c] = 0;
    drums[c] = c == 9;
  }
  if (!synth) return;
  synth->Reset();
  for (int c = 0; c < 16; ++c) synth->ProgramSelect(c, 0, 0, drums[c]);
}

void MidiPlayer::Start(MidiSequence&& newSequence, Convention newConvention, uint32_t intervalMs) {
  sequence = std::move(newSequence);
  convention = newConvention;
  // An interval of 0 would give steps of no frames, and Render's loop would never advance.
  intervalMs = std::clamp<uint32_t>(intervalMs, 1, 100);
  stepFrames = intervalMs * MidiSequence::kRate / 1000;
  stepLeft = 0;
  next = 0;
  position = 0;
  loops = 0;
  fading = false;
  fadeLeft = 0;
  ResetChannels();
  loopFrames = std::max(sequence.lengthFrames, kShortestLoop);
  // An empty sequence never starts playing, so Render gives silence for it.
  playing = !sequence.events.empty();
}

// Stopped music is silent at once: no release or reverb tail follows (Render
// writes silence while nothing plays).
void MidiPlayer::Stop() {
  playing = false;
  fading = false;
  if (synth) synth->AllSoundOff();
}

void MidiPlayer::Fade() {
  if (!playing || fading) return;
  fading = true;
  fadeLeft = kFadeFrames;
}

void MidiPlayer::Dispatch(const MidiEvent& e) {
  if (!synth) return;
  const int c = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80: synth->NoteOff(c, e.data1); break;
    case 0x90: synth->NoteOn(c, e.data1, e.data2); break;
    case 0xA0: synth->KeyPressure(c, e.data1, e.data2); break;
    case 0xB0:
      // Bank select is read here, by the module's convention; the synthesizer
      // only ever sees complete program selections.
      if (e.data1 == 0) {
        bankMsb[c] = e.data2;
      } else if (e.data1 == 32) {
        bankLsb[c] = e.data2;
      } else {
        synth->ControlChange(c, e.data1, e.data2);
      }
      break;
    case 0xC0: {
      // Bank bytes received earlier take effect only here, at the program change.
      program[c] = e.data1;
      int bank = 0;
      bool drum = c == 9;
      if (convention == kGs) {
        bank = bankMsb[c];
      } else if (convention == kXg) {
        // For kXg, on channel 3 a bankMsb of 127 selects drums, while 0 with a bankLsb of 5
        // selects melodic bank 5. Channel 9 stays a drum channel when bankMsb is 0, which the
        // check after this chain restores.
        if (bankMsb[c] == 127 || bankMsb[c] == 126) {
          drum = true;
        } else if (bankMsb[c] == 0) {
          bank = bankLsb[c];
          drum = false;
        } else {
          bank = 0;
          drum = false;
        }
        if (c == 9 && bankMsb[c] == 0) drum = true;
      }
      drums[c] = drum;
      synth->ProgramSelect(c, bank, program[c], drum);
      break;
    }
    case 0xD0: synth->ChannelPressure(c, e.data1); break;
    // Two 7-bit halves make a 14-bit value: data1 0 and data2 64 give 8192, the centre.
    case 0xE0: synth->PitchBend(c, e.data1 | (e.data2 << 7)); break;
    default: break;
  }
}

void MidiPlayer::Render(int16_t* out, int32_t frames) {
  if (!synth || !playing) {
    std::memset(out, 0, static_cast<size_t>(frames) * 4);
    return;
  }
  int32_t done = 0;
  while (done < frames) {
    if (!playing) {
      // Faded out within this call: the rest is silence.
      std::memset(out + done * 2, 0, static_cast<size_t>(frames - done) * 4);
      break;
    }
    if (stepLeft == 0) {
      // Everything due within this step starts at its beginning.
      const uint64_t stepEnd = position + stepFrames;
      while (next < sequence.events.size() && sequence.events[next].frame < stepEnd) Dispatch(sequence.events[next++]);
      stepLeft = stepFrames;
    }
    // A step may span calls: with 441 frames left and 300 asked for, 141 stay in stepLeft, and the
    // next call renders them before dispatching more events.
    int32_t n = std::min<int32_t>(frames - done, static_cast<int32_t>(stepLeft));
    int16_t* piece = out + done * 2;
    synth->Render(piece, n);
    if (fading) {
      for (int32_t i = 0; i < n; ++i) {
        // Gain is in 32768ths: a full fadeLeft gives 32768, which leaves samples unchanged, and
        // half gives 16384. The product is taken in 64 bits so that it cannot overflow.
        const int32_t gain = static_cast<int32_t>(static_cast<uint64_t>(fadeLeft) * 32768 / kFadeFrames);
        piece[i * 2] = static_cast<int16_t>((piece[i * 2] * gain) >> 15);
        piece[i * 2 + 1] = static_cast<int16_t>((piece[i * 2 + 1] * gain) >> 15);
        if (fadeLeft > 0) --fadeLeft;
      }
      if (fadeLeft == 0) {
        // Faded out: the music stops and stays silent until played again.
        playing = false;
        fading = false;
        synth->AllSoundOff();
        std::memset(piece, 0, static_cast<size_t>(n) * 4);
      }
    }
    done += n;
    if (playing) {
      position += static_cast<uint64_t>(n);
      stepLeft -= static_cast<uint32_t>(n);
      // Both conditions must hold, so a sequence shorter than loopFrames plays on to that length
      // before it repeats.
      if (position >= loopFrames && next >= sequence.events.size()) {
        // The end: every note off and the controllers reset, then from the top.
        for (int c = 0; c < 16; ++c) {
          synth->ControlChange(c, 123, 0);
          synth->ControlChange(c, 121, 0);
        }
        position = 0;
        next = 0;
        // Zero forces a dispatch before the next frame, so events at frame 0 sound at the very
        // start of the new pass.
        stepLeft = 0;
        ++loops;
      }
    }
  }
}
