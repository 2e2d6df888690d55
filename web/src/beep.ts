// The system beep of a refused key or a clamped value: a short tone made on
// the spot, no sound file to fetch.

let context: AudioContext | null = null;

export function beep(): void {
  document.body.dataset.beeps = String(Number(document.body.dataset.beeps ?? '0') + 1);
  try {
    context ??= new AudioContext();
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.frequency.value = 880;
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(context.destination);
    oscillator.start();
    oscillator.stop(context.currentTime + 0.08);
  } catch {
    // No sound where the browser has no audio; the refusal stands all the same.
  }
}
