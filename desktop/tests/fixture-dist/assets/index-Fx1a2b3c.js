const app = document.getElementById('app');
if (app) app.dataset.booted = 'ja';
export const ready = true;
